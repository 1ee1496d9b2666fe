# SPDX-License-Identifier: MIT
# Sourced by the whole-process benchmarks: wall time of one run in ns.

now() { date +%s%N; }

# timed OUT IN CMD...: one run of CMD, stdin from IN and stdout to OUT; prints
# the wall time in ns.  The last OUT is removed and the dirty pages written
# back first, outside the timing: a run must not pay for freeing the blocks
# of the run before it or wait behind their writeback.
timed() {
    local out=$1 in=$2 start
    shift 2
    rm -f "$out"
    sync
    start=$(now)
    "$@" < "$in" > "$out"
    echo $(($(now) - start))
}
