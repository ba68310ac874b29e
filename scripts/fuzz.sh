#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each one for a
# bounded time.
#
#   bash scripts/fuzz.sh            # short run: about a minute in all
#   bash scripts/fuzz.sh 600        # 600 seconds per target
#   bash scripts/fuzz.sh 60 season_file screen_library   # only these targets
#   TARVEX_FUZZ_SEED=0 bash scripts/fuzz.sh 600          # random inputs, not the fixed sequence
#
# New inputs go to build-fuzz/corpus/<target>/ (the committed seeds in
# fuzz/corpus/ are only read). A crash leaves its input in
# build-fuzz/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
TARVEX_WITH_CLANG=1 bash scripts/deps.sh
seconds=${1:-}
shift || true
bdir=$root/build-fuzz
cmake -S . -B "$bdir" -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1 -g1" -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVEX_FUZZ=ON -DTARVEX_SANITIZE=ON -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF >/dev/null
# Only the fuzz targets and the screen library (a seed for the library reader).
mapfile -t built < <(grep -v '^$' "$bdir/fuzz/targets.txt" | sed 's/^/fuzz_/')
cmake --build "$bdir" -j "$(nproc 2>/dev/null || echo 2)" --target "${built[@]}" tarvex_screens
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(grep -v '^$' "$bdir/fuzz/targets.txt"); fi
# The default spreads one minute over the targets (at least 5 seconds each).
if [ -z "$seconds" ]; then seconds=$(( 60 / ${#targets[@]} )); [ "$seconds" -ge 5 ] || seconds=5; fi
# A fixed seed by default, so a short run (CI) tries the same inputs each time
# and a slower machine only stops earlier in the same sequence; set
# TARVEX_FUZZ_SEED=0 for a fresh random sequence on longer runs.
fuzz_seed=${TARVEX_FUZZ_SEED:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  exe="$bdir/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "no fuzz target $t" >&2; failed+=("$t"); continue; }
  mkdir -p "$bdir/corpus/$t" "$bdir/findings/$t"
  seeds=("$root/fuzz/corpus/$t")
  # The library the build made is a good seed for the library reader.
  if [ "$t" = screen_library ] && [ -f "$bdir/TRACK.qsl" ]; then
    mkdir -p "$bdir/seeds/$t"; cp "$bdir/TRACK.qsl" "$bdir/seeds/$t/"; seeds+=("$bdir/seeds/$t")
  fi
  echo "== $t: ${seconds}s"
  if ! "$exe" -seed="$fuzz_seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$bdir/findings/$t/" "$bdir/corpus/$t" "${seeds[@]}" \
      >"$bdir/findings/$t/log.txt" 2>&1; then
    tail -n 40 "$bdir/findings/$t/log.txt" >&2
    failed+=("$t")
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$bdir/findings/$t/log.txt" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $bdir/findings/)" >&2
  exit 1
fi
echo "fuzzing clean: ${targets[*]}"
