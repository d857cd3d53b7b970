#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; does nothing when
# they are all there already, so it is safe to run again. --packaging adds the tools that
# scripts/package.sh makes and checks the packages with.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  libqt6sql6-psql libpq-dev postgresql postgresql-contrib
  libsodium-dev
  fonts-farsiweb fonts-dejavu-core
  qt6-translations-l10n
  xvfb xauth
  scdoc
)
if [ "${1:-}" = "--packaging" ]; then
  packages+=(dpkg-dev file lintian desktop-file-utils appstream)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
