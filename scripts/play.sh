#!/usr/bin/env bash
# Builds the programs, makes the play folder play/ with the sample seasons and
# the screen library, and starts the season manager there.
set -euo pipefail
cd "$(dirname "$0")/.."
TARVEX_TESTS=OFF bash scripts/build.sh -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF
mkdir -p play
for f in seasons/RACE*; do
  [ -e "$f" ] || continue
  [ -e "play/$(basename "$f")" ] || cp "$f" play/
done
cd play
if [ -x ../build/KESTRIMO ]; then
  exec ../build/KESTRIMO
else
  exec ../build/termcheck
fi
