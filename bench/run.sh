#!/usr/bin/env bash
# Builds the benchmark, makes a benchmark knowledge base under bench/data/ when it is missing
# (from a fixed seed and Debian's Persian word list) and prints the figures, one "name: value"
# a line. Safe to run again.
#
#   bench/run.sh [--questions N] [--branches M] [--server] [--queries]
#
# N questions under M branches (default 100,000 and 5,000), kept in bench/data/N-M/. --server:
# the same figures on a PostgreSQL copy of it. --queries: each query's times and figures on
# standard error. When a larger size is run and the default one is present too, both are
# measured in the same run and the growth from the default to the larger one is printed.
set -euo pipefail
# A failed copy to the server inside $(run_dir ...) stops the script too.
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QAKB_BENCH_BUILD_DIR:-$root/build-bench}"
questions=100000
branches=5000
server=0
queries=()
while [ $# -gt 0 ]; do
  case "$1" in
    --questions) questions="${2:?--questions needs a number}"; shift 2 ;;
    --branches) branches="${2:?--branches needs a number}"; shift 2 ;;
    --server) server=1; shift ;;
    --queries) queries=(--queries); shift ;;
    *) echo "usage: bench/run.sh [--questions N] [--branches M] [--server] [--queries]" >&2; exit 2 ;;
  esac
done
case "$questions$branches" in *[!0-9]*) echo "bench/run.sh: sizes are whole numbers" >&2; exit 2 ;; esac

"$root/scripts/install-deps.sh"
if [ ! -f /usr/share/hunspell/fa_IR.dic ]; then
  if [ "$(id -u)" = 0 ]; then apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq myspell-fa
  else sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq myspell-fa; fi
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target bench_wordsearch bench_editors qakb-admin
bench="$build/bench/bench_wordsearch"

# Makes the knowledge base of one size when it is missing; the export it is imported from is
# only needed while making it.
make_kb() {
  local n="$1" m="$2" data="$root/bench/data/$1-$2"
  if [ -f "$data/kb/Database/qakb.sqlite" ] && [ -f "$data/import_seconds" ]; then return; fi
  # About 3.3 kB of input and 5 kB of knowledge base a question, with room to spare.
  local need_kb=$(( n * 12 ))
  local free_kb
  free_kb="$(df -Pk "$root/bench" | awk 'NR == 2 { print $4 }')"
  if [ "$free_kb" -lt "$need_kb" ]; then
    echo "bench/run.sh: $((need_kb / 1048576)) GB of free disk needed for $n questions, $((free_kb / 1048576)) GB free" >&2
    exit 1
  fi
  echo "making the benchmark knowledge base of $n questions and $m branches in $data ..." >&2
  rm -rf "$data/kb" "$data/import_seconds" "$data/import_figures"
  "$bench" make "$data" --questions "$n" --branches "$m"
  rm -f "$data/kb.jsonl"
}

# The folder whose kb/ the benchmark measures for one size: the SQLite one, or with --server a
# folder whose qakb.ini names a copy of it on the benchmark's server.
run_dir() {
  local n="$1" m="$2" data="$root/bench/data/$1-$2"
  if [ "$server" = 0 ]; then echo "$data"; return; fi
  local db="benchkb_${n}_${m}" run="$data/server-run"
  local conn="host=$cluster port=${QAKB_PG_PORT:-5432} user=qakb dbname=$db"
  if [ ! -f "$run/import_seconds" ]; then
    PGOPTIONS="-c client_min_messages=warning" psql -X -q "$super" -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db" >&2
    echo "copying the benchmark knowledge base of $n questions to the server ..." >&2
    local start
    start=$(date +%s.%N)
    "$build/bin/qakb-admin" migrate --to "$conn" --dir "$data/kb" >&2
    mkdir -p "$run/kb/Database"
    rm -rf "$run/kb/Files"
    cp -r "$data/kb/Files" "$run/kb/Files"
    printf '[Database]\nServer=%s\n' "$conn" > "$run/kb/qakb.ini"
    awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", e - s }' > "$run/import_seconds"
  fi
  echo "$run"
}

make_kb "$questions" "$branches"
if [ "$server" = 1 ]; then
  # A throwaway cluster under bench/data/server (kept between runs, stopped afterwards) with the
  # shared buffers a server of its own would be given: the searched tables and indexes fit.
  cluster="$root/bench/data/server"
  super="$(QAKB_PG_OPTIONS="${QAKB_PG_OPTIONS:--c shared_buffers=2GB}" "$root/scripts/pg-cluster.sh" start "$cluster")"
  trap '"$root/scripts/pg-cluster.sh" stop "$cluster"' EXIT
fi

small="$root/bench/data/100000-5000"
figures="$(mktemp)"
trap 'rm -f "$figures" "$figures.small"; if [ "$server" = 1 ]; then "$root/scripts/pg-cluster.sh" stop "$cluster"; fi' EXIT
if [ "$questions" -gt 100000 ] && [ -f "$small/kb/Database/qakb.sqlite" ]; then
  # The default size first, in the same run, for the growth figures. The folder is made
  # first: the program measures from its own process start, which a pipeline's command
  # substitution would move back to before the copy to the server.
  echo "size: 100000 questions, 5000 branches"
  small_dir="$(run_dir 100000 5000)"
  "$bench" run "$small_dir" | tee "$figures.small"
  echo
fi
[ "$server" = 1 ] && echo "store: server (import_s is the copy to the server: qakb-admin migrate)"
echo "size: $questions questions, $branches branches"
# Not exec: the program measures from its own process start.
dir="$(run_dir "$questions" "$branches")"
"$bench" run "$dir" "${queries[@]}" | tee "$figures"
if [ -f "$figures.small" ]; then
  # The larger size's figure over the default size's, for the same queries.
  for pair in growth_search_median:search_median_ms growth_search_p95:search_p95_ms \
              growth_tolerant_search_median:tolerant_search_median_ms \
              growth_tolerant_search_p95:tolerant_search_p95_ms growth_window_ready:main_window_ready_ms \
              growth_title_search:title_search_ms growth_first_hits:first_hits_p95_ms; do
    awk -v name="${pair%%:*}" -v key="${pair#*:}" -F': ' '
      FNR == NR { if ($1 == key) small = $2; next }
      $1 == key && small > 0 { printf "%s: %.1f\n", name, $2 / small }' "$figures.small" "$figures"
  done
fi
echo
"$build/bench/bench_editors" "$dir/kb" 8 200
