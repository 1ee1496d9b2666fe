#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvane-convert on the same Russian prose in each charset it reads, into
# each output, and on one endless line of it: wall time, MB/s of input and
# peak memory (GNU time's maximum resident set), the best of RUNS runs.
# The input is made by zorvane-make-prose (Windows-1251) and iconv.
#
#   bench/cli/charsets.sh [MIB]   size of the input (default 100)
#   ZORVANE_BUILD=dir             the build tree (default: build/ in the repository)
#   RUNS=3
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZORVANE_BUILD:-$repo/build}
convert=$build/bin/zorvane-convert
make_prose=$build/bench/cli/zorvane-make-prose
mib=${1:-100}
runs=${RUNS:-3}
for tool in "$convert" "$make_prose"; do
    [[ -x $tool ]] || { echo "charsets.sh: $tool missing; build the tree first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "charsets.sh: GNU time missing (apt-get install time)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zorvane-charsets.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$make_prose" "$mib" > "$dir/prose.cp1251"
# One line: every line break of the prose taken out.
tr -d '\r\n' < "$dir/prose.cp1251" > "$dir/line.cp1251"
for shape in prose line; do
    for charset in koi8-r ibm866 iso-8859-5 utf-8 utf-16le; do
        iconv -f cp1251 -t "$charset" < "$dir/$shape.cp1251" > "$dir/$shape.$charset" 2>/dev/null ||
            iconv -c -f cp1251 -t "$charset" < "$dir/$shape.cp1251" > "$dir/$shape.$charset"
    done
done

printf '%-6s %-12s %-13s %8s %8s %9s\n' input from to seconds MB/s "peak MB"
for shape in prose line; do
    for from in cp1251 koi8-r ibm866 iso-8859-5 utf-8 utf-16le; do
        file=$dir/$shape.$from
        name=$from
        [[ $from == cp1251 ]] && name=windows-1251
        [[ $from == utf-16le ]] && name=utf-16
        for to in windows-1251 utf-8; do
            best=""
            peak=0
            for ((i = 0; i < runs; i++)); do
                figures=$(/usr/bin/time -f '%e %M' "$convert" --from="$name" --to="$to" \
                    -o "$dir/out" "$file" 2>&1 >/dev/null | tail -1)
                read -r seconds kib <<< "$figures"
                if [[ -z $best ]] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds; fi
                ((kib > peak)) && peak=$kib
            done
            size=$(stat -c %s "$file")
            printf '%-6s %-12s %-13s %8.2f %8.0f %9.1f\n' "$shape" "$name" "$to" "$best" \
                "$(awk "BEGIN { print $size / 1e6 / ($best > 0 ? $best : 0.01) }")" \
                "$(awk "BEGIN { print $peak / 1024 }")"
        done
    done
done
