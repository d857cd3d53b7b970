#!/usr/bin/env bash
# Builds the program, creates the default knowledge base beside it (with sample content)
# when there is none, and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target qakb qakb-admin
bin="$build/bin"
if [ ! -f "$bin/Database/qakb.sqlite" ]; then
  "$bin/qakb-admin" init --sample --dir "$bin"
  echo "Sign-in accounts: add one with  $bin/qakb-admin user add NAME"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting on a virtual screen (xvfb-run)."
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$bin/qakb"
fi
exec "$bin/qakb"
