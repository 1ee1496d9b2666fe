#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvane-convert against the peers a user would pick for the same job
# (HTML-escape, then every non-ASCII character as a decimal reference): PHP's
# htmlspecialchars and mb_encode_numericentity, GNU recode and a Python
# one-liner; and against cat copying its output to a file (the copy limit).
# 100 MiB of Russian prose in Windows-1251, and the same text in UTF-8 with
# --utf8; each on 1 core, 2 cores and all the cores this shell may use
# (taskset), whole-process wall times, every program writing to a file
# through standard output.  Each figure is the median, min and max of RUNS
# runs, taken in turns so that a busy moment of the machine falls on all of
# them alike; the ratios are of medians from this run.  Installs nothing: a
# peer that is missing is left out (Debian: apt-get install php-cli
# php-mbstring recode).
#
#   bench/cli/compare.sh [DIR]   DIR keeps the inputs between runs
#   ZORVANE_BUILD=dir            the build tree (default: build/ in the repository)
#   ZORVANE_CONVERT="a=PATH ..." the programs to measure (default: the build's);
#                                ratios are given for each, so two builds compare
#                                in one run
#   RUNS=5 PEER_RUNS=3           runs of each program, of each peer
#   CORES="1 2 all" ENCODINGS="cp1251 utf8"
#   NICE=-10                     run everything measured at this niceness (root), so
#                                that other work on a shared machine disturbs less
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZORVANE_BUILD:-$repo/build}
make_prose=$build/bench/cli/zorvane-make-prose
runs=${RUNS:-5}
peer_runs=${PEER_RUNS:-3}
read -ra core_counts <<< "${CORES:-1 2 all}"
read -ra encodings <<< "${ENCODINGS:-cp1251 utf8}"
read -ra programs <<< "${ZORVANE_CONVERT:-zorvane-convert=$build/bin/zorvane-convert}"
for program in "${programs[@]}"; do
    [[ -x ${program#*=} ]] || { echo "compare.sh: ${program#*=} missing; build the tree first" >&2; exit 2; }
done
[[ -x $make_prose ]] || { echo "compare.sh: $make_prose missing; build the tree first" >&2; exit 2; }
command -v python3 > /dev/null || { echo "compare.sh: python3 missing" >&2; exit 2; }

dir=${1:-${TMPDIR:-/tmp}/zorvane-compare}
mkdir -p "$dir"
if [[ ! -s $dir/prose-cp1251.txt ]]; then
    echo "generating $dir/prose-cp1251.txt" >&2
    "$make_prose" 100 > "$dir/prose.part"
    mv "$dir/prose.part" "$dir/prose-cp1251.txt"
fi
if [[ ! -s $dir/prose-utf8.txt ]]; then
    iconv -f CP1251 -t UTF-8 "$dir/prose-cp1251.txt" > "$dir/prose.part"
    mv "$dir/prose.part" "$dir/prose-utf8.txt"
fi

# The CPUs of this shell, and the first n of them for "n cores".
read -ra cpus <<< "$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
cpu_list() {
    local n=$1
    [[ $n == all ]] && n=${#cpus[@]}
    local IFS=,
    echo "${cpus[*]:0:n}"
}

python_peer() {
    echo "import sys, html
text = sys.stdin.buffer.read().decode('$1')
sys.stdout.buffer.write(html.escape(text).encode('ascii', 'xmlcharrefreplace'))"
}
php_peer() {
    echo "\$t = stream_get_contents(STDIN);
\$t = htmlspecialchars(\$t, ENT_COMPAT, '$1');
echo mb_encode_numericentity(\$t, [0x80, 0x10FFFF, 0, 0x1FFFFF], '$1');"
}
have_php() {
    command -v php > /dev/null && php -r 'exit(function_exists("mb_encode_numericentity") ? 0 : 1);'
}

source "$repo/bench/timing.sh"

# peak_rss_kb IN CMD...: the peak resident set of one run, in KiB.
peak_rss_kb() {
    local in=$1
    shift
    /usr/bin/time -f %M -o "$dir/rss" "$@" < "$in" > "$dir/rss.out"
    cat "$dir/rss"
}

results=$dir/results
: > "$results"
for encoding in "${encodings[@]}"; do
    input=$dir/prose-$encoding.txt
    flags=()
    peer_charset=cp1251 php_charset=Windows-1251 recode_charset=cp1251
    if [[ $encoding == utf8 ]]; then
        flags=(--utf8)
        peer_charset=utf-8 php_charset=UTF-8 recode_charset=utf8
    fi
    for cores in "${core_counts[@]}"; do
        on=(taskset -c "$(cpu_list "$cores")")
        [[ -n ${NICE:-} ]] && on=(nice -n "$NICE" "${on[@]}")
        echo "measuring $encoding on $cores core(s): ${on[*]}" >&2
        first=${programs[0]%%=*}
        for ((run = 1; run <= runs; ++run)); do
            for program in "${programs[@]}"; do
                name=${program%%=*}
                ns=$(timed "$dir/$name.out" "$input" "${on[@]}" "${program#*=}" "${flags[@]}")
                echo "$encoding $cores $name $ns" >> "$results"
            done
            # The copy limit: cat of the output, to a file, on the same cores.
            ns=$(timed "$dir/cat.out" "$dir/$first.out" "${on[@]}" cat)
            echo "$encoding $cores cat $ns" >> "$results"
        done
        for program in "${programs[@]}"; do
            name=${program%%=*}
            cmp -s "$dir/$first.out" "$dir/$name.out" ||
                { echo "compare.sh: $name's output differs from $first's" >&2; exit 1; }
            kb=$(peak_rss_kb "$input" "${on[@]}" "${program#*=}" "${flags[@]}")
            echo "$encoding $cores rss:$name $kb" >> "$results"
        done
        for ((run = 1; run <= peer_runs; ++run)); do
            ns=$(timed "$dir/peer.out" "$input" "${on[@]}" python3 -c "$(python_peer "$peer_charset")")
            echo "$encoding $cores peer:python3 $ns" >> "$results"
            if have_php; then
                ns=$(timed "$dir/peer.out" "$input" "${on[@]}" php -d memory_limit=-1 -r "$(php_peer "$php_charset")")
                echo "$encoding $cores peer:php $ns" >> "$results"
            fi
            if command -v recode > /dev/null; then
                ns=$(timed "$dir/peer.out" "$input" "${on[@]}" recode "$recode_charset/..html")
                echo "$encoding $cores peer:recode $ns" >> "$results"
            fi
        done
    done
done
rm -f "$dir"/*.out "$dir/rss"

# The table: one block per encoding and core count.
programs_names=$(for program in "${programs[@]}"; do printf '%s ' "${program%%=*}"; done)
sort -k1,1 -k2,2 -k3,3 -k4,4n "$results" | awk -v names="$programs_names" \
    -v cp1251="$(stat -c %s "$dir/prose-cp1251.txt")" -v utf8="$(stat -c %s "$dir/prose-utf8.txt")" '
    function median(key,   n) { n = count[key]; return n % 2 ? v[key, (n + 1) / 2] : (v[key, n / 2] + v[key, n / 2 + 1]) / 2 }
    function row(label, key, mb) {
        printf "  %-24s %8.3f %8.3f %8.3f %9.1f\n", label, median(key) / 1e9, v[key, 1] / 1e9, v[key, count[key]] / 1e9, mb / (median(key) / 1e9)
    }
    $3 ~ /^rss:/ { rss[$1, $2, substr($3, 5)] = $4; next }
    { key = $1 SUBSEP $2 SUBSEP $3; v[key, ++count[key]] = $4; blocks[$1 SUBSEP $2] = 1; if ($3 ~ /^peer:/) peers[$1, $2, substr($3, 6)] = 1 }
    END {
        n = split(names, name, " ")
        for (enc = 1; enc <= 2; ++enc) {
            e = enc == 1 ? "cp1251" : "utf8"
            mb = (e == "cp1251" ? cp1251 : utf8) / 1048576
            for (c = 1; c <= 3; ++c) {
                cores = c == 1 ? "1" : c == 2 ? "2" : "all"
                if (!((e, cores) in blocks)) continue
                printf "%s input (%.0f MiB), %s core(s): seconds\n", e, mb, cores
                printf "  %-24s %8s %8s %8s %9s\n", "program", "median", "min", "max", "MiB/s in"
                for (i = 1; i <= n; ++i) row(name[i], e SUBSEP cores SUBSEP name[i], mb)
                row("cat of the output", e SUBSEP cores SUBSEP "cat", mb)
                best = ""
                for (k in peers) {
                    split(k, part, SUBSEP)
                    if (part[1] != e || part[2] != cores) continue
                    key = e SUBSEP cores SUBSEP "peer:" part[3]
                    row(part[3], key, mb)
                    if (best == "" || median(key) < median(best)) { best = key; bestname = part[3] }
                }
                cat = median(e SUBSEP cores SUBSEP "cat")
                for (i = 1; i <= n; ++i) {
                    z = median(e SUBSEP cores SUBSEP name[i])
                    printf "  %s: %.2fx cat (target at most 1.5x)", name[i], z / cat
                    if (best != "") printf ", %.1fx faster than %s (target at least 20x)", median(best) / z, bestname
                    printf ", peak RSS %.1f MiB (target under 32)\n", rss[e, cores, name[i]] / 1024
                }
                print ""
            }
        }
    }'
