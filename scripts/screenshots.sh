#!/usr/bin/env bash
# Regenerates the README's pictures docs/*.png from the programs' real
# screens: builds tarvex-screenshot, which plays the programs on the headless
# console with scripted keys and a fixed seed, and draws the cells with the
# 8x16 glyphs of GNU Unifont (Debian package unifont, installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
font=${TARVEX_FONT:-/usr/share/unifont/unifont.hex}
if [ ! -r "$font" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: unifont"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq --no-install-recommends unifont
  else
    echo "Please install the Debian package unifont first: sudo apt-get install unifont" >&2
    exit 1
  fi
fi
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target tarvex-screenshot tarvex_screens
mkdir -p docs
TARVEX_SEED=${TARVEX_SEED:-1990} build/tarvex-screenshot --font "$font" --season seasons/RACE1990 --out docs
