#!/usr/bin/env bash
# Builds and runs every test: unit tests, scenario scripts and the front-end smoke test, then the
# same tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then 15 s of
# fuzzing for each reader of outside input (scripts/fuzz.sh).
# Set RR_SKIP_SANITIZE=1 to skip the second build, RR_SKIP_FUZZ=1 to skip the fuzzing.
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$RR_ROOT/scripts/deps.sh"
rr_ensure_packages

run_suite() {
    local dir=$1
    shift
    echo "== building $dir" >&2
    rr_build "$dir" -DRAMPRIDER_WERROR=ON "$@"
    echo "== testing $dir" >&2
    # The window smoke test needs a display: give the whole suite a virtual one.
    xvfb-run -a -s "-screen 0 1280x720x24" \
        ctest --test-dir "$dir" --output-on-failure -j "$(rr_jobs)"
}

run_suite "$RR_ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${RR_SKIP_SANITIZE:-0}" != 1 ]; then
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        run_suite "$RR_ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DRAMPRIDER_SANITIZE=ON -DRAMPRIDER_BENCH=OFF
fi
if [ "${RR_SKIP_FUZZ:-0}" != 1 ]; then
    "$RR_ROOT/scripts/fuzz.sh" 15
fi
