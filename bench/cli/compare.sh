#!/usr/bin/env bash
# zorvane-convert against the peers a user would pick for the same job
# (HTML-escape, then every non-ASCII character as a decimal reference) on
# 100 MB of Russian prose in Windows-1251: a Python one-liner, PHP's
# htmlspecialchars and mb_encode_numericentity, and GNU recode; and against
# cat copying a file as large as the output (the copy limit).  Whole-process
# wall times, best of 3, all writing to files in DIR through standard output;
# zorvane-convert also with -o, which syncs the file to disk before it
# replaces the target.  Installs nothing: a peer that is missing is left out
# (Debian: apt-get install php-cli php-mbstring recode).
#
#   bench/cli/compare.sh [DIR]     DIR keeps the input between runs
#   ZORVANE_BUILD=dir              the build tree (default: build/ in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZORVANE_BUILD:-$repo/build}
convert=$build/bin/zorvane-convert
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
# to OUT, and prints the best wall time in seconds.  Before each run the old
# OUT is removed and the dirty pages are written back, outside the timing: a
# run must not pay for freeing the last run's blocks or wait behind the
# writeback of the outputs before it.
best_of_3() {
    local out=$1 best="" start elapsed
    shift
    for _ in 1 2 3; do
        if [[ -f $out ]]; then rm -f "$out"; fi
        sync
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

php_peer='$t = stream_get_contents(STDIN);
$t = htmlspecialchars($t, ENT_COMPAT, "cp1251");
echo mb_encode_numericentity($t, [0x80, 0x10FFFF, 0, 0x1FFFFF], "Windows-1251");'

zorvane=$(best_of_3 "$dir/zorvane.out" "$convert")
zorvane_o=$(best_of_3 /dev/null "$convert" -o "$dir/zorvane-o.out")
cmp -s "$dir/zorvane.out" "$dir/zorvane-o.out" || { echo "compare.sh: -o output differs" >&2; exit 1; }
rss=$(peak_rss_kb "$convert")
out_bytes=$(stat -c %s "$dir/zorvane.out")
# The copy limit: cat of a file as large as the output.
cat_time=$(input=$dir/zorvane.out best_of_3 "$dir/cat.out" cat)

peers=("python3")
times=("$(best_of_3 "$dir/python.out" python3 -c "$peer")")
if command -v php > /dev/null && php -r 'exit(function_exists("mb_encode_numericentity") ? 0 : 1);'; then
    peers+=("php")
    times+=("$(best_of_3 "$dir/php.out" php -d memory_limit=-1 -r "$php_peer")")
fi
if command -v recode > /dev/null; then
    peers+=("recode")
    times+=("$(best_of_3 "$dir/recode.out" recode cp1251/..html)")
fi

{
    echo "input $bytes $out_bytes"
    echo "zorvane-convert $zorvane $rss"
    echo "zorvane-convert-o $zorvane_o"
    echo "cat $cat_time"
    for i in "${!peers[@]}"; do echo "peer ${peers[$i]} ${times[$i]}"; done
} | awk '
    $1 == "input" { mb = $2 / 1048576; outmb = $3 / 1048576 }
    $1 == "zorvane-convert" { z = $2; rss = $3 }
    $1 == "zorvane-convert-o" { zo = $2 }
    $1 == "cat" { c = $2 }
    $1 == "peer" { name[++n] = $2; t[n] = $3; if (best == "" || $3 < best) { best = $3; bestname = $2 } }
    END {
        printf "input %.0f MiB Windows-1251, output %.0f MiB\n\n", mb, outmb
        printf "%-22s %9s %11s %10s\n", "program", "best of 3", "MiB/s in", "vs zorvane"
        printf "%-22s %8.3fs %11.1f %10s\n", "zorvane-convert", z, mb / z, "1.0x"
        printf "%-22s %8.3fs %11.1f %9.1fx\n", "zorvane-convert -o", zo, mb / zo, zo / z
        for (i = 1; i <= n; i++) printf "%-22s %8.3fs %11.1f %9.1fx\n", name[i], t[i], mb / t[i], t[i] / z
        printf "%-22s %8.3fs %11s %9.2fx\n", "cat (copy of output)", c, "", c / z
        printf "\nfastest peer: %s, zorvane-convert is %.1fx faster (target: 20x)\n", bestname, best / z
        printf "copy limit: zorvane-convert takes %.2fx the time of cat (target: at most 2x)\n", z / c
        printf "zorvane-convert peak RSS %.1f MiB\n", rss / 1024
    }'
