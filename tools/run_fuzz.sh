#!/bin/sh
# Runs each fuzz target of a VANTREL_FUZZ build for a set time and prints what it did:
#   tools/run_fuzz.sh BUILD SECONDS FIXTURES TARGET...
# Seeds come from the real profiles and charts (tools/fuzz_seeds.sh); the growing corpus is kept
# in BUILD/corpus/<target>, logs in BUILD/fuzz-logs, anything that crashed, hung or ballooned in
# BUILD/artifacts/<target>/ (minimise it, add it to fuzz/regression/<target>/ with a README line).
set -eu
build=$1
seconds=$2
fixtures=$3
shift 3
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/fuzz_seeds.sh" "$build/seeds" "$fixtures"
mkdir -p "$build/fuzz-logs"
# The files the targets write go to memory where it is available.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

status=0
for target in "$@"; do
    case $target in
        icc_profile_fuzz | profile_writer_fuzz) options="-max_len=262144 -timeout=30" ;;
        cgats_fuzz) options="-max_len=65536 -timeout=10" ;;
        *) options="-max_len=4096 -timeout=10" ;;
    esac
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz: $target for ${seconds}s (log $log)"
    # shellcheck disable=SC2086
    if "$build/fuzz/$target" $options -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$build/seeds/$target" "$here/fuzz/regression/$target" \
        >"$log" 2>&1; then
        result=ok
    else
        result=FAULT
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    echo "fuzz: $target $result: ${runs:-?} runs, ${speed:-?} exec/s, cov ${cov:-?}, ft ${ft:-?}, corpus $(ls "$corpus" | wc -l) files"
    for file in "$artifacts"/*; do
        [ -e "$file" ] && echo "fuzz: $target kept $file"
    done
    if [ "$result" = FAULT ]; then grep -E '^(SUMMARY|==[0-9]+==ERROR)' "$log" | head -n 3; fi
done
exit $status
