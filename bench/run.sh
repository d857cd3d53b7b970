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
cmake --build "$build" -j2 --target bench_wordsearch
bench="$build/bench/bench_wordsearch"
if [ ! -f "$data/kb/Database/qakb.sqlite" ] || [ ! -f "$data/import_seconds" ]; then
  echo "making the benchmark knowledge base in $data (a few minutes) ..." >&2
  rm -rf "$data/kb" "$data/import_seconds"
  "$bench" make "$data"
  # The export it was imported from is only needed while making it.
  rm -f "$data/kb.jsonl"
fi
# Not exec: the program measures from its own process start.
"$bench" run "$data"
