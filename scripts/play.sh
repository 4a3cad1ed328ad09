#!/usr/bin/env bash
# Builds the game and starts it in a window. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHM_BUILD_TESTS=OFF -DHM_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target hundred-missions
exec build/hundred-missions "$@"
