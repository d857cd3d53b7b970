#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through CTest, the server
# tests against a throwaway PostgreSQL cluster of their own, stopped afterwards whatever happens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAKB_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cluster="$(mktemp -d /tmp/qakb-test-server.XXXXXX)"
trap '"$root/scripts/pg-cluster.sh" stop "$cluster"; rm -rf "$cluster"' EXIT
QAKB_TEST_SERVER="$("$root/scripts/pg-cluster.sh" start "$cluster")"
export QAKB_TEST_SERVER
echo "Test server: $QAKB_TEST_SERVER"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
