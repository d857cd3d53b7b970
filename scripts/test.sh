#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test through CTest, the server
# tests against a throwaway PostgreSQL cluster of their own, stopped afterwards whatever happens.
#
#   scripts/test.sh              the whole suite, in build/ (QAKB_BUILD_DIR moves it)
#   scripts/test.sh --sanitize   the core, store and data tests (the fuzz tests among them) built
#                                with AddressSanitizer and UndefinedBehaviorSanitizer, in
#                                build-sanitize/ (QAKB_SANITIZE_BUILD_DIR moves it); any finding
#                                fails the test that made it
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=false
case "${1:-}" in
  --sanitize) sanitize=true ;;
  "") ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
if $sanitize; then
  build="${QAKB_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAKB_WERROR=ON -DQAKB_SANITIZE=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target tests-without-windows
  labels='^(core|store|data)$'
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  build="${QAKB_BUILD_DIR:-$root/build}"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAKB_WERROR=ON >/dev/null
  cmake --build "$build" -j"$(nproc)"
  labels='.'
fi
cluster="$(mktemp -d /tmp/qakb-test-server.XXXXXX)"
trap '"$root/scripts/pg-cluster.sh" stop "$cluster"; rm -rf "$cluster"' EXIT
# A free TCP port of this machine: the cluster listens there too, with passwords (scram-sha-256),
# for the tests of roles signing in as an office's server has them.
for p in $(shuf -i 20000-60000 -n 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { QAKB_PG_PORT="$p"; break; }
done
export QAKB_PG_PORT QAKB_PG_TCP=1
QAKB_TEST_SERVER="$("$root/scripts/pg-cluster.sh" start "$cluster")"
QAKB_TEST_SERVER_TCP="host=127.0.0.1 port=$QAKB_PG_PORT dbname=postgres"
export QAKB_TEST_SERVER QAKB_TEST_SERVER_TCP
# The group roles every knowledge base on the cluster grants its rights to, made once here so
# that tests running side by side do not race to make them.
psql -X -q -v ON_ERROR_STOP=1 "$QAKB_TEST_SERVER" -c "CREATE ROLE qakb_reader NOLOGIN" -c "CREATE ROLE qakb_editor NOLOGIN"
echo "Test server: $QAKB_TEST_SERVER (TCP: $QAKB_TEST_SERVER_TCP)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -L "$labels"
