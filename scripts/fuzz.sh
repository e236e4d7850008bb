#!/usr/bin/env bash
# Fuzzes every reader of outside input: builds build/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and feeds each target mutated inputs for SECONDS (default 15):
#   course_loader  the courses folder (seeded with data/courses, words from fuzz/course.dict)
#   remote_answer  the remote-configuration answer (fuzz/seeds/remote_answer)
#   ghost_path     a recorded rider's path (data/ghosts)
#   data_files     the bike's tuning and the menus' data (data/tuning, data/menu, data/scenes)
#   script_reader  a scenario script (tests/scenarios)
#   replay_reader  a replay file (tests/replays)
#   analytics_settings the analytics settings file analytics.json (fuzz/seeds/analytics_settings)
#   ga_init_answer GameAnalytics' answer to the init request (fuzz/seeds/ga_init_answer)
# An input that crashes a target is kept in fuzz/regressions/TARGET/ (the unit tests replay that
# folder) and the script fails.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     the named targets (all by default), one after another
#   RR_FUZZ_PARALLEL=N                        up to N targets at once
#   RR_FUZZ_JOBS=N                            N fuzzing processes for each target (libFuzzer -jobs)
set -euo pipefail
RR_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$RR_ROOT/scripts/deps.sh"
rr_ensure_packages

seconds=${1:-15}
shift || true
all=(course_loader remote_answer ghost_path data_files script_reader replay_reader analytics_settings ga_init_answer)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
parallel=${RR_FUZZ_PARALLEL:-1}
jobs=${RR_FUZZ_JOBS:-1}
dir=$RR_ROOT/build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

seeds() {
    case $1 in
        course_loader) echo "$RR_ROOT"/data/courses/*.json ;;
        remote_answer) echo "$RR_ROOT"/fuzz/seeds/remote_answer/* ;;
        ghost_path) echo "$RR_ROOT"/data/ghosts/*.json ;;
        data_files) echo "$RR_ROOT"/data/tuning/*.json "$RR_ROOT"/data/menu/*.json "$RR_ROOT"/data/scenes/*.json ;;
        script_reader) echo "$RR_ROOT"/tests/scenarios/*.rrs ;;
        replay_reader) echo "$RR_ROOT"/tests/replays/*.rreplay ;;
        analytics_settings | ga_init_answer) echo "$RR_ROOT"/fuzz/seeds/"$1"/* ;;
        *) echo "fuzz: no target named $1 (${all[*]})" >&2; return 1 ;;
    esac
}
for t in "${targets[@]}"; do seeds "$t" >/dev/null; done

echo "== building $dir" >&2
cmake -S "$RR_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMPRIDER_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$(rr_jobs)" --target "${targets[@]/%/_fuzz}"

# fuzz TARGET: one run; its log in build/fuzz/TARGET.log, its status in build/fuzz/TARGET.status.
fuzz() {
    local t=$1
    # The corpus lives on between runs so coverage builds up; every run copies the seeds in, so a file
    # added to them seeds the next run.
    mkdir -p "$dir/corpus/$t" "$RR_ROOT/fuzz/regressions/$t"
    # shellcheck disable=SC2046
    cp $(seeds "$t") "$dir/corpus/$t/"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$RR_ROOT/fuzz/regressions/$t/")
    [ "$t" = course_loader ] && options+=(-dict="$RR_ROOT/fuzz/course.dict")
    [ "$jobs" -gt 1 ] && options+=(-jobs="$jobs" -workers="$jobs")
    # Each target works in a folder of its own: with -jobs every process writes its log there (and the
    # first process copies each into its own output when that process ends).
    local work=$dir/work/$t status=0
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$dir/${t}_fuzz" "$dir/corpus/$t" "${options[@]}" >"$dir/$t.log" 2>&1) || status=$?
    # A crash in one of several processes shows as a kept input, whatever the exit status says.
    [ -n "$(find "$RR_ROOT/fuzz/regressions/$t" -type f -newer "$dir/started")" ] && [ "$status" -eq 0 ] && status=1
    echo "$status" >"$dir/$t.status"
}

touch "$dir/started"
echo "== fuzzing ${targets[*]} for ${seconds}s each" >&2
running=0
for t in "${targets[@]}"; do
    fuzz "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
for t in "${targets[@]}"; do
    status=$(cat "$dir/$t.status")
    echo "-- $t: $(grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|Done )' "$dir/$t.log" | tr '\n' ' ')" >&2
    if [ "$status" -ne 0 ]; then
        failed=1
        tail -n 60 "$dir/$t.log" >&2
        echo "fuzz: $t failed (exit $status); new inputs in fuzz/regressions/$t/:" >&2
        find "$RR_ROOT/fuzz/regressions/$t" -type f -newer "$dir/started" >&2
    fi
done
exit "$failed"
