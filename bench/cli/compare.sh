#!/usr/bin/env bash
# zorvane-convert against a Python one-liner doing the same job (HTML-escape,
# then every non-ASCII character as a decimal reference) on 100 MB of Russian
# prose in Windows-1251.  Whole-process wall times, best of 3, both writing to
# files in DIR through standard output; zorvane-convert also with -o, which
# syncs the file to disk before it replaces the target.  Installs nothing.
#
#   bench/cli/compare.sh [DIR]     DIR keeps the input between runs
#   ZORVANE_BUILD=dir              the build tree (default: build/ in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZORVANE_BUILD:-$repo/build}
convert=$build/src/cli/zorvane-convert
make_prose=$build/bench/cli/zorvane-make-prose
for tool in "$convert" "$make_prose"; do
    [[ -x $tool ]] || { echo "compare.sh: $tool missing; build the tree first" >&2; exit 2; }
done
command -v python3 > /dev/null || { echo "compare.sh: python3 missing" >&2; exit 2; }

dir=${1:-${TMPDIR:-/tmp}/zorvane-compare}
mkdir -p "$dir"
input=$dir/prose-100mb.txt
if [[ ! -s $input ]]; then
    echo "generating $input"
    "$make_prose" 100 > "$input.part"
    mv "$input.part" "$input"
fi
bytes=$(stat -c %s "$input")

peer='import sys, html
text = sys.stdin.buffer.read().decode("cp1251")
sys.stdout.buffer.write(html.escape(text).encode("ascii", "xmlcharrefreplace"))'

now() { date +%s%N; }

# best_of_3 OUT CMD...: runs CMD three times, stdin from the input and stdout
# to OUT, and prints the best wall time in seconds.
best_of_3() {
    local out=$1 best="" start elapsed
    shift
    for _ in 1 2 3; do
        start=$(now)
        "$@" < "$input" > "$out"
        elapsed=$(($(now) - start))
        if [[ -z $best || $elapsed -lt $best ]]; then best=$elapsed; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# peak_rss_kb CMD...: the peak resident set of one run, in KiB.
peak_rss_kb() {
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f %M -o "$dir/rss" "$@" < "$input" > /dev/null
        cat "$dir/rss"
    else
        # Without GNU time: the high-water mark, sampled until the process ends.
        "$@" < "$input" > /dev/null &
        local pid=$! peak=0 hwm
        while kill -0 "$pid" 2> /dev/null; do
            hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)
            if [[ -n $hwm && $hwm -gt $peak ]]; then peak=$hwm; fi
            sleep 0.01
        done
        wait "$pid"
        echo "$peak"
    fi
}

zorvane=$(best_of_3 "$dir/zorvane.out" "$convert")
zorvane_o=$(best_of_3 /dev/null "$convert" -o "$dir/zorvane-o.out")
python=$(best_of_3 "$dir/python.out" python3 -c "$peer")
rss=$(peak_rss_kb "$convert")
rss_python=$(peak_rss_kb python3 -c "$peer")
cmp -s "$dir/zorvane.out" "$dir/zorvane-o.out" || { echo "compare.sh: -o output differs" >&2; exit 1; }

awk -v b="$bytes" -v z="$zorvane" -v zo="$zorvane_o" -v p="$python" -v r="$rss" -v rp="$rss_python" 'BEGIN {
    mb = b / 1048576
    printf "input            %.0f MiB Windows-1251\n", mb
    printf "zorvane-convert  %6.3f s  %7.1f MiB/s   (-o FILE: %.3f s)\n", z, mb / z, zo
    printf "python3          %6.3f s  %7.1f MiB/s\n", p, mb / p
    printf "ratio            %6.1fx faster          (-o FILE: %.1fx)\n", p / z, p / zo
    printf "peak RSS         zorvane-convert %.1f MiB, python3 %.1f MiB\n", r / 1024, rp / 1024
}'
