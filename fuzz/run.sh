#!/usr/bin/env bash
# Runs every fuzz target (every asset reader's and the script's) for a
# bounded time from our own seeds.
#   fuzz/run.sh BUILD_DIR SECONDS [MAX_LEN] [TIMEOUT] [KEEP]
# SECONDS per target; inputs up to MAX_LEN bytes (65536); an input that
# takes longer than TIMEOUT seconds (10) fails the run like a crash, so a
# cost that grows faster than the input shows up. With KEEP=1 the inputs
# that reach new code are merged into fuzz/seeds/<target> (committed), so
# later runs, the short one too, start from them.
# The growing corpora live in fuzz/corpus-run/<target> (not committed);
# crashes and timeouts land there too, as crash-*/timeout-* files. Fails
# when any target fails.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
max_len=${3:-65536}
timeout=${4:-10}
keep=${5:-0}
here=$(cd "$(dirname "$0")" && pwd)
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz_seeds" "$seeds" || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# libFuzzer lets inputs grow slowly from small; a long run with large
# inputs takes them at full size from the start.
grow=()
[ "$max_len" -gt 65536 ] && grow=(-len_control=0)
failed=()
for target in fuzz_3ds fuzz_spline_text fuzz_spline_binary fuzz_bmp fuzz_tga fuzz_jpeg fuzz_settings fuzz_scan_text fuzz_script; do
  corpus="$here/corpus-run/$target"
  kept="$here/seeds/$target"
  mkdir -p "$corpus" "$kept"
  echo "== $target: ${seconds}s, inputs up to $max_len bytes, ${timeout}s each"
  if ! "$build/$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len="$max_len" "${grow[@]}" \
       -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" "$seeds/$target" "$kept" 2>"$corpus.log"; then
    tail -n 40 "$corpus.log"
    failed+=("$target")
  else
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$corpus.log" | tail -n 2
    if [ "$keep" = 1 ]; then
      # Only what adds coverage to the kept seeds, and only small inputs.
      "$build/$target" -merge=1 -max_len=16384 -timeout="$timeout" "$kept" "$corpus" 2>"$corpus.merge.log" ||
        tail -n 5 "$corpus.merge.log"
      echo "   kept seeds: $(ls "$kept" | wc -l)"
    fi
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
echo "every fuzz target ran clean"
