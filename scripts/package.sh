#!/usr/bin/env bash
# Makes the Debian packages, in the current folder, and checks them with lintian.
#
#   scripts/package.sh
#       qakb_<version>_<arch>.deb: the program and qakb-admin (stripped), the desktop entry, the
#       icon, the AppStream metadata, the manual pages and the bash completion. Builds first
#       (into QAKB_BUILD_DIR, by default build/, as scripts/test.sh does).
#
#   scripts/package.sh --knowledge-base DIR [--name NAME]
#       qakb-kb-<name>_<date>_all.deb: the knowledge base that "qakb-admin publish ... --to DIR"
#       made (DIR/Database/qakb.sqlite and DIR/Files/), installed for every user in
#       /usr/share/qakb. NAME (letters, digits, "-") defaults to DIR's own name. Installing a
#       newer one replaces the edition the readers have.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BUILD_DIR:-$root/build}"
out="$PWD"

die() {
  echo "package.sh: $*" >&2
  exit 1
}

kb=""
name=""
while [ $# -gt 0 ]; do
  case "$1" in
    --knowledge-base) [ $# -ge 2 ] || die "--knowledge-base needs a folder"; kb="$2"; shift 2 ;;
    --name) [ $# -ge 2 ] || die "--name needs a name"; name="$2"; shift 2 ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -z "$name" ] || [ -n "$kb" ] || { echo "package.sh: --name goes with --knowledge-base" >&2; exit 2; }

"$root/scripts/install-deps.sh" --packaging

# lintian's errors fail the package; its warnings are shown.
check_with_lintian() {
  echo "lintian $(basename "$1"):"
  lintian --fail-on error --suppress-tags-from-file /dev/null "$1" || die "lintian found errors in $1"
}

version() {
  sed -n 's/^project(qakb VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"
}

make_program_package() {
  # The same configuration as the tests' build (its objects are reused), installed under /usr.
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAKB_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build" -j"$(nproc)" --target qakb qakb-admin manpages changelog
  local work="$build/package"
  rm -rf "$work"
  (cd "$build" && SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)" \
    cpack -G DEB -B "$work" >/dev/null) || die "cpack failed (see $work)"
  local deb
  deb="$(ls "$work"/qakb_*.deb)"
  [ -f "$deb" ] || die "cpack made no package"

  # What the package must hold, checked where it will be installed.
  local tree="$work/tree"
  mkdir -p "$tree"
  dpkg-deb -x "$deb" "$tree"
  for f in usr/bin/qakb usr/bin/qakb-admin usr/share/applications/qakb.desktop \
    usr/share/icons/hicolor/scalable/apps/qakb.svg usr/share/man/man1/qakb.1.gz usr/share/man/man1/qakb-admin.1.gz \
    usr/share/bash-completion/completions/qakb-admin usr/share/doc/qakb/copyright; do
    [ -e "$tree/$f" ] || die "the package lacks /$f"
  done
  for f in "$tree"/usr/bin/*; do
    file -b "$f" | grep -q "not stripped" && die "$f is not stripped"
  done
  desktop-file-validate "$tree/usr/share/applications/qakb.desktop" || die "the desktop entry is not valid"
  appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml || die "the AppStream metadata is not valid"
  check_with_lintian "$deb"
  cp "$deb" "$out/"
  echo "made $out/$(basename "$deb") ($(du -k "$deb" | cut -f1) kB; programs $(du -ck "$tree"/usr/bin/* | tail -1 | cut -f1) kB)"
}

make_knowledge_base_package() {
  [ -d "$kb" ] || die "no folder $kb"
  kb="$(cd "$kb" && pwd)"
  [ -f "$kb/Database/qakb.sqlite" ] || die "$kb holds no published knowledge base (Database/qakb.sqlite); make one with: qakb-admin publish --from ... --to $kb"
  [ "$(head -c 15 "$kb/Database/qakb.sqlite")" = "SQLite format 3" ] || die "$kb/Database/qakb.sqlite is not a knowledge base"
  [ -d "$kb/Files" ] || die "$kb has no Files/ (publish copies them beside the knowledge base)"
  for f in "$kb"/Database/qakb.sqlite-wal "$kb"/Database/qakb.sqlite-journal; do
    [ -s "$f" ] && die "$f is there: a program still has the knowledge base open, or was stopped while writing"
  done
  [ -n "$name" ] || name="$(basename "$kb")"
  name="$(printf '%s' "$name" | tr '[:upper:]_ ' '[:lower:]--' | tr -cd 'a-z0-9.+-')"
  [[ "$name" =~ ^[a-z0-9] ]] || die "the name must start with a letter or digit (--name NAME)"
  local package="qakb-kb-$name"
  # The date and time of making: each new edition sorts after the one before.
  local stamp
  stamp="$(date -u +%Y%m%d.%H%M)"
  local program_version
  program_version="$(version)"

  local work
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  local tree="$work/tree"
  local share="$tree/usr/share/qakb"
  local doc="$tree/usr/share/doc/$package"
  mkdir -p "$share/Database" "$doc" "$tree/DEBIAN"
  cp "$kb/Database/qakb.sqlite" "$share/Database/"
  cp -r "$kb/Files" "$share/"
  # Copies of the knowledge base and files of the editors' own are no part of an edition.
  rm -rf "$share/Database/Backups"
  find "$share" -name '.*' -prune -exec rm -rf {} +
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -type f -exec chmod 0644 {} +

  # Read as the readers will: installed for every user, so read-only and with nothing made
  # beside it. A file the program cannot read as a knowledge base is turned away here.
  local tool="$build/bin/qakb-admin"
  if [ ! -x "$tool" ]; then
    tool="$(command -v qakb-admin || true)"
  fi
  if [ -z "$tool" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAKB_WERROR=ON >/dev/null
    cmake --build "$build" -j"$(nproc)" --target qakb-admin
    tool="$build/bin/qakb-admin"
  fi
  local accounts
  accounts="$(XDG_DATA_DIRS="$tree/usr/share" QT_QPA_PLATFORM=offscreen "$tool" user list --dir "$share")" \
    || die "$kb/Database/qakb.sqlite cannot be read as a knowledge base"
  if [ -n "$accounts" ]; then
    echo "package.sh: note: the knowledge base holds $(printf '%s\n' "$accounts" | wc -l) sign-in account(s); their" \
      "password hashes go to every reader's machine with it" >&2
  fi

  cat >"$doc/copyright" <<EOT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: $package
Comment: A knowledge base published for the readers of qakb.

Files: *
Copyright: $(date -u +%Y) The organisation that publishes this knowledge base
License: LicenseRef-proprietary
 All rights reserved. This knowledge base may be read as the organisation that
 publishes it distributes it. No licence to copy, change or pass it on is granted.
EOT
  printf '%s (%s) unstable; urgency=medium\n\n  * The edition of %s, published from %s.\n\n -- %s  %s\n' \
    "$package" "$stamp" "$(date -u +%Y-%m-%d)" "$(basename "$kb")" "qakb maintainers <qakb@example.org>" \
    "$(date -u -R)" | gzip -9n >"$doc/changelog.gz"
  chmod 0644 "$doc/changelog.gz"

  local size
  size="$(du -sk "$tree/usr" | cut -f1)"
  cat >"$tree/DEBIAN/control" <<EOT
Package: $package
Version: $stamp
Architecture: all
Maintainer: qakb maintainers <qakb@example.org>
Installed-Size: $size
Depends: qakb (>= $program_version)
Conflicts: qakb-kb
Replaces: qakb-kb
Provides: qakb-kb
Section: education
Priority: optional
Description: qakb knowledge base "$name" for every reader
 The edition of the knowledge base "$name" published on $(date -u +%Y-%m-%d),
 installed for every user in /usr/share/qakb. The program qakb opens it,
 read-only, for every user who has no knowledge base of their own.
EOT
  (cd "$tree" && find usr -type f -exec md5sum {} + | sort -k2) >"$tree/DEBIAN/md5sums"
  chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  local deb="$out/${package}_${stamp}_all.deb"
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
  check_with_lintian "$deb"
  echo "made $deb ($(du -k "$deb" | cut -f1) kB)"
}

if [ -n "$kb" ]; then
  make_knowledge_base_package
else
  make_program_package
fi
