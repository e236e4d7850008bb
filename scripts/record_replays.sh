#!/usr/bin/env bash
# Records the committed replays in tests/replays again: one ride per mode by the autopilot, written over
# the old files, then verified. Run it after a change that is meant to alter how a ride comes out (the
# physics, the bike tuning, a course), and commit the new files with that change.
#
#   scripts/record_replays.sh            with build/dev/ramprider (built first)
#   RAMPRIDER=path/to/ramprider scripts/record_replays.sh
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${RAMPRIDER:-}" ]; then
    RAMPRIDER=$RR_ROOT/build/dev/ramprider
    [ -d "$RR_ROOT/build/dev" ] || cmake -S "$RR_ROOT" -B "$RR_ROOT/build/dev" -G Ninja >/dev/null
    cmake --build "$RR_ROOT/build/dev" --target ramprider >/dev/null
fi
out=$RR_ROOT/tests/replays
mkdir -p "$out"

# name  mode  level: the first course with its prompts, a time run, a tournament, a steel-ball run.
rides=(
    "classic_01 1 1"
    "time_03 2 3"
    "tournament_02 3 2"
    "difficult_02 4 2"
)
for ride in "${rides[@]}"; do
    read -r name mode level <<<"$ride"
    "$RAMPRIDER" sim --mode "$mode" --level "$level" --autopilot --record-replay "$out/$name.rreplay" >/dev/null
    "$RAMPRIDER" replay verify "$out/$name.rreplay"
done
