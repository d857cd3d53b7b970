#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a folder of its own, run by an unprivileged user and
# reached through a Unix socket in that folder, which only its owner (and root) may enter.
#   pg-cluster.sh start DIR    initdb when DIR is new, start the server, print a libpq
#                              connection string for the cluster's superuser "qakb"
#   pg-cluster.sh stop DIR     stop it (nothing when it is not running)
# QAKB_PG_PORT chooses the port (5432), QAKB_PG_OPTIONS adds server settings at start, such as
# "-c shared_buffers=2GB" (the benchmark's). QAKB_PG_TCP=1 listens on 127.0.0.1 too, where every
# role signs in with a password (scram-sha-256), as on an office's server.
# As root the server runs as "nobody": PostgreSQL refuses to run as root.
set -euo pipefail
cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/initdb" ] || { echo "$0: PostgreSQL's server programs are missing (apt-get install postgresql)" >&2; exit 1; }
port="${QAKB_PG_PORT:-5432}"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  if [ "$(id -u)" -eq 0 ]; then
    # The server runs as nobody, who must be able to reach the folder (not under /root, say).
    as_owner test -x "$(dirname "$dir")" \
      || { echo "$0: the user nobody, who runs the server, cannot reach $dir; choose a folder it can reach, such as one under /tmp (for scripts/server.sh: QAKB_SERVER_DIR=/tmp/qakb-server)" >&2; exit 1; }
    chown nobody:nogroup "$dir"
  fi
  # The superuser is trusted on the socket: no other local user may reach it.
  chmod 0700 "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$dir/data" -U qakb --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    # On the socket, members of the role password_login sign in with a password (the tests of
    # the password prompt make such roles) and everyone else is trusted; on TCP every role
    # signs in with a password.
    as_owner sh -c 'printf "local all +password_login scram-sha-256\nlocal all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n" > "$1" && chmod 600 "$1"' \
      sh "$dir/data/pg_hba.conf"
  fi
  listen=""
  [ "${QAKB_PG_TCP:-}" = 1 ] && listen="127.0.0.1"
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='$listen' -c unix_socket_directories='$dir' -p $port -c fsync=off -c max_connections=100 ${QAKB_PG_OPTIONS:-}" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  fi
  # Every database made from template1 (each test's own) has the trigram extension.
  PGOPTIONS="-c client_min_messages=warning" "$bin/psql" -X -q -h "$dir" -p "$port" -U qakb -d template1 \
    -c "CREATE EXTENSION IF NOT EXISTS pg_trgm" >/dev/null
  "$bin/psql" -X -q -h "$dir" -p "$port" -U qakb -d postgres \
    -c "DO \$\$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'password_login') THEN CREATE ROLE password_login NOLOGIN; END IF; END \$\$" >/dev/null
  echo "host=$dir port=$port user=qakb dbname=postgres"
  ;;
stop)
  if [ -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
