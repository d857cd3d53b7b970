#!/usr/bin/env bash
# Sets up a local PostgreSQL for trying the team mode: a cluster of its own in build/server
# (run by an unprivileged user, reached through a Unix socket in that folder, which only this
# user may enter), an unprivileged role "editor" that owns the database "qakb" with the pg_trgm
# extension and may make the program's roles, the knowledge base copied in (the default one
# beside the program, or a new one with sample content; migrate makes the roles qakb_reader and
# qakb_editor), and a program folder build/team whose qakb.ini points at the server. Safe to run
# again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BUILD_DIR:-$root/build}"
cluster="${QAKB_SERVER_DIR:-$build/server}"
team="$build/team"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target qakb qakb-admin
port="${QAKB_PG_PORT:-5432}"
super="$("$root/scripts/pg-cluster.sh" start "$cluster")"
psql_super() { psql -X -q -v ON_ERROR_STOP=1 "$super" "$@"; }
if [ -z "$(psql_super -tAc "SELECT 1 FROM pg_roles WHERE rolname = 'editor'")" ]; then
  psql_super -c "CREATE ROLE editor LOGIN NOSUPERUSER NOCREATEDB CREATEROLE"
fi
# (A try-out made before the program's roles: its owner may now make them.)
psql_super -c "ALTER ROLE editor CREATEROLE"
if [ -z "$(psql_super -tAc "SELECT 1 FROM pg_database WHERE datname = 'qakb'")" ]; then
  psql_super -c "CREATE DATABASE qakb OWNER editor"
fi
PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 "$super dbname=qakb" -c "CREATE EXTENSION IF NOT EXISTS pg_trgm"
server="host=$cluster port=$port user=editor dbname=qakb"

mkdir -p "$team/Database"
cp -f "$build/bin/qakb" "$build/bin/qakb-admin" "$team/"
# The knowledge base to start from: the default one beside the program, or a new sample one.
source_dir="$build/bin"
if [ ! -f "$source_dir/Database/qakb.sqlite" ]; then
  source_dir="$(mktemp -d)"
  trap 'rm -rf "$source_dir"' EXIT
  "$build/bin/qakb-admin" init --sample --dir "$source_dir" >/dev/null
fi
if [ -z "$(psql -X -tA "$server" -c "SELECT 1 FROM information_schema.tables WHERE table_name = 'main'")" ]; then
  "$team/qakb-admin" migrate --to "$server" --dir "$source_dir"
fi
[ -d "$team/Files" ] || cp -r "$source_dir/Files" "$team/Files"
# qakb.ini: the source's settings with [Database] Server pointing at the cluster.
ini="$team/qakb.ini"
[ -f "$ini" ] || cp "$source_dir/qakb.ini" "$ini"
# (The file may have Windows line ends: they are read as plain ones.)
awk -v server="$server" '
  BEGIN { done = 0 }
  { sub(/\r$/, "") }
  /^\[/ { if (section == "Database" && !done) { print "Server=" server; done = 1 } section = substr($0, 2, length($0) - 2) }
  section == "Database" && /^Server=/ { next }
  { print }
  END { if (!done) { if (section != "Database") print "[Database]"; print "Server=" server } }
' "$ini" > "$ini.new" && mv "$ini.new" "$ini"

cat <<EOT

The team server is running: $server
Start the program on it (start it twice to see two editors; each follows the other's changes):
    $team/qakb
Add an editor (a login role of the server in qakb_editor, signing in with its password):
    $team/qakb-admin user add NAME
Bring back a deleted branch or question:
    $team/qakb-admin recover
Make the readers' knowledge base from it:
    $team/qakb-admin publish --from "$server" --to DIR --dir $team
Stop the server:    $root/scripts/pg-cluster.sh stop $cluster
Start it again:     $0
EOT
