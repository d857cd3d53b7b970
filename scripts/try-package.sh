#!/usr/bin/env bash
# Installs the packages that scripts/package.sh made, runs the installed programs as an ordinary
# user (nobody, with a home folder of its own), and removes the packages again, also when a step
# fails. Run as root, on a machine where qakb is not installed otherwise:
#   scripts/try-package.sh qakb_1.0_amd64.deb [qakb-kb-NAME_DATE_all.deb]
# With a knowledge base package, the user who has no knowledge base of their own reads the
# installed one, read-only.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 qakb_VERSION_ARCH.deb [qakb-kb-NAME_DATE_all.deb]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root: it installs the packages" >&2; exit 1; }
program_deb="$(realpath "$1")"
kb_deb="${2:+$(realpath "$2")}"

fail() {
  echo "try-package.sh: $*" >&2
  exit 1
}

home="$(mktemp -d /tmp/qakb-try.XXXXXX)"
chown nobody:nogroup "$home"
chmod 0755 "$home"
installed=()
cleanup() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null || true
  if [ ${#installed[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge "${installed[@]}" >/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT

# The ordinary user: no rights beyond its own home folder. Run in the background, the command
# takes the place of the subshell, so that $! is the program itself.
as_user() {
  (exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
    env HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@")
}

apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$1" \
    >/dev/null || fail "cannot install $1"
}

apt_install "$program_deb"
installed+=(qakb)
for f in /usr/bin/qakb /usr/bin/qakb-admin /usr/share/man/man1/qakb.1.gz /usr/share/man/man1/qakb-admin.1.gz \
  /usr/share/applications/qakb.desktop /usr/share/icons/hicolor/scalable/apps/qakb.svg \
  /usr/share/bash-completion/completions/qakb-admin; do
  [ -f "$f" ] || fail "$f was not installed"
done
own="$home/.local/share/qakb"

if [ -n "$kb_deb" ]; then
  apt_install "$kb_deb"
  installed+=("$(dpkg-deb -f "$kb_deb" Package)")
  listing() { find /usr/share/qakb -printf '%p %s %T@\n' | sort; }
  before="$(listing)"
  where="$(as_user qakb-admin where)" || fail "qakb-admin where found no knowledge base"
  [ "$where" = /usr/share/qakb ] || fail "qakb-admin where said $where, not /usr/share/qakb"
  as_user qakb-admin search --count "ا" >/dev/null || fail "the installed knowledge base cannot be searched"
  if as_user qakb-admin user add someone --password-stdin <<<"secret" 2>/dev/null; then
    fail "the installed knowledge base took a write"
  fi
  [ "$(listing)" = "$before" ] || fail "the installed knowledge base was changed: $(ls -l /usr/share/qakb/Database)"
  echo "the installed knowledge base is read by an ordinary user, read-only"
fi

echo "as an ordinary user:"
as_user qakb-admin --version | sed 's/^/  /'
as_user qakb --version | sed 's/^/  /'
# The translations are inside the programs: Persian under a Persian locale, English otherwise.
as_user env LANG=fa_IR.UTF-8 qakb-admin --help | grep -q 'کاربرد: qakb-admin' || fail "qakb-admin speaks no Persian under fa_IR"
as_user qakb-admin --help | grep -q '^usage: qakb-admin' || fail "qakb-admin speaks no English under C.UTF-8"
as_user qakb-admin init --sample >/dev/null || fail "qakb-admin init did not make the user's own knowledge base"
[ -f "$own/Database/qakb.sqlite" ] || fail "qakb-admin init made nothing in $own"
[ "$(as_user qakb-admin where)" = "$own" ] || fail "qakb-admin where does not name $own"

# The program on the offscreen platform: it has opened the knowledge base once the engine's
# shared-memory file is there, and it is still running a moment later.
(exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
  env HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen qakb) >"$home/qakb.log" 2>&1 &
program_pid=$!
for _ in $(seq 1 100); do
  [ -e "$own/Database/qakb.sqlite-shm" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended at start: $(cat "$home/qakb.log")"
  sleep 0.2
done
[ -e "$own/Database/qakb.sqlite-shm" ] || fail "the installed program did not open $own"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended after opening the knowledge base: $(cat "$home/qakb.log")"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""
echo "  the installed program started and opened $own"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge "${installed[@]}" >/dev/null
installed=()
[ ! -e /usr/bin/qakb ] || fail "the package left /usr/bin/qakb behind"
[ ! -e /usr/share/qakb ] || fail "the knowledge base package left /usr/share/qakb behind"
echo "installed, run as an ordinary user and removed: $(basename "$program_deb")${kb_deb:+ $(basename "$kb_deb")}"
