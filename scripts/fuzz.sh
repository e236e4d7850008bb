#!/usr/bin/env bash
# Fuzzes the course loader: builds build/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and feeds it mutated course files for SECONDS (default 60).
# Seeded with the shipped courses and fuzz/course.dict; an input that crashes the loader is kept in
# fuzz/regressions/ (the unit tests replay that folder) and the script fails.
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$RR_ROOT/scripts/deps.sh"
rr_ensure_packages

seconds=${1:-60}
dir=$RR_ROOT/build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

echo "== building $dir" >&2
cmake -S "$RR_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMPRIDER_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$(rr_jobs)" --target course_loader_fuzz

# The corpus lives on between runs so coverage builds up; every run copies the shipped courses in,
# so a course added to data/courses seeds the next run.
mkdir -p "$dir/corpus" "$RR_ROOT/fuzz/regressions"
cp "$RR_ROOT"/data/courses/*.json "$dir/corpus/"
touch "$dir/started"

echo "== fuzzing the course loader for ${seconds}s" >&2
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/course_loader_fuzz" "$dir/corpus" -dict="$RR_ROOT/fuzz/course.dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$RR_ROOT/fuzz/regressions/" 2>"$dir/fuzz.log" || status=$?
grep -E '^(stat::|Done )' "$dir/fuzz.log" >&2 || true

if [ "$status" -ne 0 ]; then
    tail -n 60 "$dir/fuzz.log" >&2
    echo "fuzz: the course loader failed (exit $status); new inputs in fuzz/regressions/:" >&2
    find "$RR_ROOT/fuzz/regressions" -type f -newer "$dir/started" >&2
    exit 1
fi
