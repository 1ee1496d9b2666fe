#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvane-convert --decode against Python's html.unescape line loop and
# against cat, on about 100 MB of the converter's own output for Russian
# prose (Windows-1251 decimal references, as zorvane-convert writes them by
# default), on 1 core and on all the cores this shell may use (taskset).
# Whole-process wall times, every program writing to a file through standard
# output; each figure the median, min and max of RUNS runs taken in turns.
# "cat" copies the input (the converter's output) to a file; "cat of the
# text" copies the decoded text, which is a fifth of its size.
#
#   bench/engine/decode_compare.sh [DIR]   DIR keeps the inputs between runs
#   ZORVANE_BUILD=dir   the build tree (default: build/ in the repository)
#   RUNS=5 PEER_RUNS=3 CORES="1 all"
#   NICE=-10            run everything measured at this niceness (root), so that
#                       other work on a shared machine disturbs less
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZORVANE_BUILD:-$repo/build}
convert=$build/bin/zorvane-convert
make_prose=$build/bench/cli/zorvane-make-prose
runs=${RUNS:-5}
peer_runs=${PEER_RUNS:-3}
read -ra core_counts <<< "${CORES:-1 all}"
for program in "$convert" "$make_prose"; do
    [[ -x $program ]] || { echo "decode_compare.sh: $program missing; build the tree first" >&2; exit 2; }
done

dir=${1:-${TMPDIR:-/tmp}/zorvane-decode-compare}
mkdir -p "$dir"
input=$dir/converted.htm
if [[ ! -s $input ]]; then
    echo "generating $input" >&2
    "$make_prose" 21 > "$dir/prose.txt"
    "$convert" -o "$input" "$dir/prose.txt"
fi

read -ra cpus <<< "$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
cpu_list() {
    local n=$1
    [[ $n == all ]] && n=${#cpus[@]}
    local IFS=,
    echo "${cpus[*]:0:n}"
}

python_peer='import html, sys
out = sys.stdout
for line in sys.stdin:
    out.write(html.unescape(line))'

source "$repo/bench/timing.sh"

results=$dir/results
: > "$results"
for cores in "${core_counts[@]}"; do
    on=(taskset -c "$(cpu_list "$cores")")
    [[ -n ${NICE:-} ]] && on=(nice -n "$NICE" "${on[@]}")
    echo "measuring on $cores core(s)" >&2
    for ((run = 1; run <= runs; ++run)); do
        echo "$cores decode $(timed "$dir/decoded.out" "$input" "${on[@]}" "$convert" --decode)" >> "$results"
        echo "$cores cat $(timed "$dir/cat.out" "$input" "${on[@]}" cat)" >> "$results"
        echo "$cores cat-text $(timed "$dir/cat.out" "$dir/decoded.out" "${on[@]}" cat)" >> "$results"
    done
    kb=$(/usr/bin/time -f %M "${on[@]}" "$convert" --decode < "$input" 2>&1 > /dev/null)
    echo "$cores rss $kb" >> "$results"
    for ((run = 1; run <= peer_runs; ++run)); do
        echo "$cores python $(timed "$dir/peer.out" "$input" "${on[@]}" env PYTHONIOENCODING=cp1251:xmlcharrefreplace python3 -c "$python_peer")" >> "$results"
    done
done
rm -f "$dir"/*.out

sort -k1,1 -k2,2 -k3,3n "$results" | awk -v mb="$(stat -c %s "$input")" '
    function median(key,   n) { n = count[key]; return n % 2 ? v[key, (n + 1) / 2] : (v[key, n / 2] + v[key, n / 2 + 1]) / 2 }
    function row(label, key) {
        printf "  %-22s %8.3f %8.3f %8.3f %9.0f\n", label, median(key) / 1e9, v[key, 1] / 1e9, v[key, count[key]] / 1e9, mb / 1e6 / (median(key) / 1e9)
    }
    $2 == "rss" { rss[$1] = $3; next }
    { key = $1 SUBSEP $2; v[key, ++count[key]] = $3; seen[$1] = 1 }
    END {
        for (c in seen) {
            printf "%.0f MB of converted prose, %s core(s): seconds\n", mb / 1e6, c
            printf "  %-22s %8s %8s %8s %9s\n", "program", "median", "min", "max", "MB/s in"
            row("zorvane-convert", c SUBSEP "decode")
            row("cat of the input", c SUBSEP "cat")
            row("cat of the text", c SUBSEP "cat-text")
            row("python html.unescape", c SUBSEP "python")
            z = median(c SUBSEP "decode")
            printf "  %.2fx cat of the input (target at most 1.5x), %.1fx faster than Python (target at least 20x), peak RSS %.1f MiB (under 32)\n\n", z / median(c SUBSEP "cat"), median(c SUBSEP "python") / z, rss[c] / 1024
        }
    }'
