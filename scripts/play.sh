#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (e.g. --data-dir DIR).
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$RR_ROOT/scripts/deps.sh"
rr_ensure_packages
rr_build "$RR_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DRAMPRIDER_BENCH=OFF
exec "$RR_ROOT/build/release/ramprider" play "$@"
