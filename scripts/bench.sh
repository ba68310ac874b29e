#!/usr/bin/env bash
# Runs the benchmarks and prints one table: race engine speed on one core,
# tarvex-sim's scaling with --jobs, terminal bytes per race turn, the text
# browser on a 16384-line file. Usage: scripts/bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bdir=${1:-build}
if [ ! -f "$bdir/CMakeCache.txt" ]; then
  cmake -S . -B "$bdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$bdir" -j "$(nproc 2>/dev/null || echo 2)" --target tarvex-bench tarvex-sim >/dev/null
bench=$(realpath "$bdir/tarvex-bench")
sim=$(realpath "$bdir/tarvex-sim")
season=$(realpath seasons/RACE1965)
export TARVEX_BENCH_SEASON=$season

# One Google Benchmark run as CSV; prints the named column of its one row.
column() {  # column FILTER NAME
  "$bench" --benchmark_filter="^$1(/|\$)" --benchmark_format=csv 2>/dev/null |
    awk -F, -v want="$2" 'NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); if ($i == want) c = i }; next }
                          c && $1 !~ /_(mean|median|stddev|cv)"?$/ { print $c; exit }'
}

rows=()
row() { rows+=("$(printf '%-46s %14s  %s' "$1" "$2" "$3")"); }
verdict() {  # verdict VALUE OP LIMIT
  awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { ok = (op == ">=") ? v >= l : v <= l; print ok ? "met" : "MISSED" }'
}

rate=$(column BM_BatchRace33Cars200Laps races_per_second)
row "Races per second, one core (33 cars, 200 laps)" "$(printf '%.0f' "$rate")" \
    "target >= 500: $(verdict "$rate" ">=" 500)"
row "  of which set-up (season file, grid), us" "$(printf '%.1f' "$(column BM_BatchRaceSetup real_time)")" ""

cores=$(nproc 2>/dev/null || echo 1)
jobsList="1"
j=2
while [ "$j" -lt "$cores" ]; do jobsList="$jobsList $j"; j=$((j * 2)); done
[ "$cores" -gt 1 ] && jobsList="$jobsList $cores"
base=""
for j in $jobsList; do
  races=$((150 * j))
  start=$(date +%s.%N)
  "$sim" "$season" --races "$races" --seed 1 --jobs "$j" --json >/dev/null
  end=$(date +%s.%N)
  r=$(awk -v n="$races" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", n / (b - a) }')
  [ -z "$base" ] && base=$r
  row "tarvex-sim --jobs $j: races per second" "$r" \
      "$(awk -v r="$r" -v b="$base" -v j="$j" 'BEGIN { printf "x%.2f, %.0f per job", r / b, r / j }')"
done

bytes=$(column BM_TerminalBytesPerRaceTurn bytes_per_turn)
row "Terminal bytes per race turn (whole race)" "$(printf '%.0f' "$bytes")" \
    "target <= 1536: $(verdict "$bytes" "<=" 1536)"
row "  largest turn, bytes" "$(printf '%.0f' "$(column BM_TerminalBytesPerRaceTurn max_turn_bytes)")" ""
row "  first frame (whole race screen), bytes" "$(printf '%.0f' "$(column BM_TerminalBytesPerRaceTurn first_frame_bytes)")" ""
row "Terminal writer, synthetic turn, bytes" "$(printf '%.0f' "$(column BM_RaceTurnUpdate bytes_per_frame)")" ""

for b in BM_BrowseFirstPage:"Browser, 16384 lines: first page" \
         BM_BrowseEndIndexesAll:"Browser, 16384 lines: End (full indexing)" \
         BM_BrowseSearchToTheEnd:"Browser, 16384 lines: F3 search to the end"; do
  ms=$(column "${b%%:*}" real_time)
  [ -n "$ms" ] && row "${b#*:}, ms" "$(printf '%.2f' "$ms")" ""
done

printf '%-46s %14s  %s\n' "Measure" "Value" "Note"
printf '%s\n' "--------------------------------------------------------------------------------------"
printf '%s\n' "${rows[@]}"
