#!/usr/bin/env bash
# Regenerates the pictures in docs/screenshots/: each scenario in scripts/screenshots/ is played in the
# game's window on a virtual screen (Xvfb, Mesa's software renderer) at 1280 x 720, and the frames it
# asks for are kept, scaled to 960 x 540 and reduced to 256 colours so the repository stays small.
# Extra arguments name scenarios to run (e.g. scripts/screenshots/menu.rrs); none runs them all.
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$RR_ROOT/scripts/deps.sh"
rr_ensure_packages python3-pil
rr_build "$RR_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DRAMPRIDER_BENCH=OFF
cd "$RR_ROOT"
mkdir -p docs/screenshots
scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
    scenarios=(scripts/screenshots/*.rrs)
    # The replay viewer is a command of its own: a committed tournament replay, paused at 0.25x.
    echo "screenshots: the replay viewer" >&2
    xvfb-run -a -s "-screen 0 1280x720x24" build/release/ramprider replay play tests/replays/tournament_02.rreplay \
        --speed 0.25 --start-at 14 --pause-at 12 --screenshot docs/screenshots/replay_viewer.png
fi
for s in "${scenarios[@]}"; do
    echo "screenshots: $s" >&2
    xvfb-run -a -s "-screen 0 1280x720x24" build/release/ramprider script "$s" --window
done
/usr/bin/python3 - docs/screenshots/*.png <<'PY'
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path).convert("RGB")
    if im.size != (960, 540):
        im = im.resize((960, 540), Image.LANCZOS)
    im.quantize(colors=256, method=Image.FASTOCTREE, dither=Image.FLOYDSTEINBERG).save(path, optimize=True)
PY
