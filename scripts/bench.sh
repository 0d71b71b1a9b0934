#!/usr/bin/env bash
# Runs the benchmarks and prints one table of every figure beside its best
# peer and its target (benchmarks/targets.tsv):
#
#   bash scripts/bench.sh [FILTER]
#
# FILTER is a Google Benchmark regular expression (--benchmark_filter); each
# program that has no figure matching it prints nothing. Builds the Release
# tree first, with the peers' packages installed (BENCH_NO_BUILD=1 skips
# both), runs every program pinned to one core with taskset (a program whose
# figures are roads of two printers gets two cores, BENCH_CORE and the next:
# its two print threads work side by side, as on the station), with the peers'
# repetitions interleaved with ours, and writes each program's JSON into
# build/bench/results/. The programs are those build/bench/programs.txt lists
# (the build writes it). BENCH_ARGS adds flags to every program (e.g.
# --benchmark_min_time=0.01); BENCH_DIR names another folder of programs.
# Exits 1 when a figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-.}"
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  # The peers (a general-purpose FTP server, two image libraries) are built
  # against or started by the benchmark programs.
  WITH_BENCH_PEERS=1 bash scripts/install-deps.sh >/dev/null
  BUILD_TYPE=Release bash scripts/build.sh >/dev/null
fi
bench_dir="${BENCH_DIR:-build/bench}"
mkdir -p "$bench_dir/results"
# Absolute: a program may change its current folder.
results="$(cd "$bench_dir/results" && pwd)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export TESSEL_PROGRAM_DIR="${TESSEL_PROGRAM_DIR:-$PWD/build/bin}"
core="${BENCH_CORE:-0}"
# The programs whose roads print on two printers at once.
two_printer_programs=" bench_road_kiosk "
pin_for() {
  if ! command -v taskset >/dev/null; then
    return
  fi
  if [[ "$two_printer_programs" == *" $1 "* ]] && [ "$(nproc)" -ge 2 ]; then
    echo "taskset -c $core,$(( (core + 1) % $(nproc) ))"
  else
    echo "taskset -c $core"
  fi
}
files=()
failed=()
while read -r name; do
  [ -n "$name" ] || continue
  program="$bench_dir/$name"
  if ! "$program" --benchmark_list_tests=true --benchmark_filter="$filter" >"$results/$name.list" 2>/dev/null </dev/null; then
    echo "bench.sh: $name does not start" >&2
    exit 1
  fi
  [ -s "$results/$name.list" ] || continue
  echo "bench.sh: running $name" >&2
  # A program that fails is named and left out of the table; the others
  # still run and print.
  # shellcheck disable=SC2086
  if $(pin_for "$name") "$program" --benchmark_filter="$filter" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json ${BENCH_ARGS:-} >/dev/null </dev/null; then
    files+=("$results/$name.json")
  else
    echo "bench.sh: $name failed (exit $?); its figures are missing" >&2
    failed+=("$name")
  fi
done <"$bench_dir/programs.txt"
if [ ${#files[@]} -eq 0 ] && [ ${#failed[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark matches '$filter'" >&2
  exit 1
fi
status=0
if [ ${#files[@]} -gt 0 ]; then
  python3 scripts/bench-table.py benchmarks/targets.tsv "${files[@]}" || status=$?
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  status=1
fi
exit "$status"
