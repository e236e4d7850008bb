#!/usr/bin/env bash
# Records the committed replays in tests/replays again, one ride per mode by the autopilot, written over
# the old files and verified. Run it after a change that is meant to alter how a ride comes out (the
# physics, the bike tuning, a course), and commit the new files with that change.
#
#   scripts/record_replays.sh            with build/dev/ramprider (built first)
#   scripts/record_replays.sh --riders   the recorded riders of data/ghosts too (the tournaments' rivals
#                                        and the level-5 opponent, each at its pace and frame rate, as
#                                        data/ghosts/README.md lists them): needed when check-courses
#                                        finds a rider recorded on an older course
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

[ "${1:-}" = --riders ] || exit 0
# file  mode  level  pace  frame rate
riders=(
    "opponent_level5 1 5 0.9 60"
    "tournament_01_blaze 3 1 1.0 57"
    "tournament_01_nova 3 1 0.85 60"
    "tournament_01_rook 3 1 0.7 60"
    "tournament_02_vex 3 2 1.0 55"
    "tournament_02_juniper 3 2 0.9 60"
    "tournament_02_talon 3 2 0.8 60"
    "tournament_02_marlow 3 2 0.7 60"
    "tournament_03_kestrel 3 3 1.0 54"
    "tournament_03_onyx 3 3 1.0 57"
    "tournament_03_sable 3 3 0.85 60"
    "tournament_03_quill 3 3 0.75 60"
)
for rider in "${riders[@]}"; do
    read -r name mode level pace rate <<<"$rider"
    "$RAMPRIDER" sim --mode "$mode" --level "$level" --autopilot --pace "$pace" --frame-rate "$rate" \
        --record-ghost "$RR_ROOT/data/ghosts/$name.json" >/dev/null
    echo "data/ghosts/$name.json recorded"
done
