#!/bin/bash
# SPDX-License-Identifier: MIT
# The shell completions of zorvane-convert offer the options that its --help
# lists, no more and no fewer, and the values of those that take one.
# Usage: completions_test.sh ZORVANE-CONVERT COMPLETIONS-DIR
set -eu
program=$1
dir=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
same() {  # what, expected, actual
    if [[ "$2" != "$3" ]]; then
        fail "$1"
        diff <(echo "$2") <(echo "$3") || true
    fi
}

# "  -o, --output=FILE ..." gives -o and --output=; "      --lf ..." gives --lf.
options=$("$program" --help |
    sed -nE 's/^  (-([a-zA-Z]), |    )(--[a-z0-9-]+)(=?).*/-\2 \3\4/p' |
    tr ' ' '\n' | grep -v '^-$' | sort)
[[ $(wc -l <<<"$options") -gt 20 ]] || fail "too few options read from --help: $options"

# bash: the function is registered, and offers each option and the values.
source "$dir/zorvane-convert.bash"
complete -p zorvane-convert | grep -q -- '-F _zorvane_convert' ||
    fail "bash: complete -p: $(complete -p zorvane-convert)"
bash_offers() {  # words of the line; the last is the one completed
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _zorvane_convert 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
same "bash: options" "$options" "$(bash_offers zorvane-convert -)"
same "bash: --from=k" "$(printf 'koi8-r\nkoi8-u')" "$(bash_offers zorvane-convert --from = k)"
same "bash: --to=" "$(printf 'utf-8\nwindows-1251')" "$(bash_offers zorvane-convert --to =)"
same "bash: --list-type " "$(printf 'ordered\nunordered')" \
    "$(bash_offers zorvane-convert --list-type '')"

# fish: the same options, named without their '='.
if command -v fish >/dev/null; then
    fish_offers() {
        fish --no-config -c "source $dir/zorvane-convert.fish; complete -C'$1'" |
            cut -f1 | sort
    }
    same "fish: options" "$(sed 's/=$//' <<<"$options" | sort)" \
        "$(fish_offers 'zorvane-convert -' | grep -- '^-')"
    same "fish: --paragraph-align" "$(printf 'center\njustify\nleft\nright')" \
        "$(fish_offers 'zorvane-convert --paragraph-align ')"
else
    echo "fish is not installed: its completions are not checked"
fi

# zsh: the file parses, and its specs name every option.
if command -v zsh >/dev/null; then
    zsh -n "$dir/_zorvane-convert" || fail "zsh: does not parse"
    while read -r option; do
        grep -qE -- "(^|[^a-z-])${option%=}([=+,\[]|\}|')" "$dir/_zorvane-convert" ||
            fail "zsh: no $option"
    done <<<"$options"
else
    echo "zsh is not installed: its completions are not checked"
fi

[[ $failures -eq 0 ]] && echo "all completions agree with --help"
exit $((failures > 0))
