#!/usr/bin/env bash
# Builds the benchmark, makes the benchmark knowledge base under bench/data/ when it is missing
# (5,000 branches, 100,000 questions, from a fixed seed and Debian's Persian word list), and
# prints the figures, one "name: value" a line. Safe to run again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BENCH_BUILD_DIR:-$root/build-bench}"
data="$root/bench/data"
"$root/scripts/install-deps.sh"
if [ ! -f /usr/share/hunspell/fa_IR.dic ]; then
  if [ "$(id -u)" = 0 ]; then apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq myspell-fa
  else sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq myspell-fa; fi
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_wordsearch bench_editors qakb-admin
bench="$build/bench/bench_wordsearch"
if [ ! -f "$data/kb/Database/qakb.sqlite" ] || [ ! -f "$data/import_seconds" ]; then
  echo "making the benchmark knowledge base in $data (a few minutes) ..." >&2
  rm -rf "$data/kb" "$data/import_seconds"
  "$bench" make "$data"
  # The export it was imported from is only needed while making it.
  rm -f "$data/kb.jsonl"
fi
if [ "${1:-}" = "--server" ]; then
  # The same figures on a PostgreSQL copy of the benchmark knowledge base, in a throwaway
  # cluster under bench/data/server (kept between runs, stopped afterwards), plus editors at once.
  cluster="$data/server"
  # Shared buffers as a server of its own would be given (PostgreSQL's default, 128 MB, is
  # meant for machines that do something else): the searched tables and indexes fit.
  super="$(QAKB_PG_OPTIONS="${QAKB_PG_OPTIONS:--c shared_buffers=2GB}" "$root/scripts/pg-cluster.sh" start "$cluster")"
  trap '"$root/scripts/pg-cluster.sh" stop "$cluster"' EXIT
  server="host=$cluster port=${QAKB_PG_PORT:-5432} user=qakb dbname=benchkb"
  run="$data/server-run"
  if [ ! -f "$run/import_seconds" ]; then
    PGOPTIONS="-c client_min_messages=warning" psql -X -q "$super" -c "DROP DATABASE IF EXISTS benchkb" -c "CREATE DATABASE benchkb"
    echo "copying the benchmark knowledge base to the server (a few minutes) ..." >&2
    start=$(date +%s.%N)
    "$build/bin/qakb-admin" migrate --to "$server" --dir "$data/kb" >&2
    mkdir -p "$run/kb/Database"
    rm -rf "$run/kb/Files"
    cp -r "$data/kb/Files" "$run/kb/Files"
    printf '[Database]\nServer=%s\n' "$server" > "$run/kb/qakb.ini"
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", e - s }' > "$run/import_seconds"
  fi
  echo "store: server (import_s is the copy to the server: qakb-admin migrate)"
  "$bench" run "$run"
  "$build/bench/bench_editors" "$run/kb" 8 200
  exit 0
fi
# Not exec: the program measures from its own process start.
"$bench" run "$data"
"$build/bench/bench_editors" "$data/kb" 8 200
