# SPDX-License-Identifier: MIT
# bash completion for zorvane-convert                      -*- shell-script -*-

_zorvane_convert()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    # bash splits "--from=koi" into "--from" "=" "koi".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    case $prev in
        --from)
            COMPREPLY=($(compgen -W 'auto windows-1251 koi8-r koi8-u ibm866 iso-8859-5
                utf-8 utf-16' -- "$cur"))
            return ;;
        --to)
            COMPREPLY=($(compgen -W 'windows-1251 utf-8' -- "$cur"))
            return ;;
        --paragraph-align | --list-align)
            COMPREPLY=($(compgen -W 'left center right justify' -- "$cur"))
            return ;;
        --list-type)
            COMPREPLY=($(compgen -W 'unordered ordered' -- "$cur"))
            return ;;
        -o | --output)
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --output-dir | --template-dir)
            COMPREPLY=($(compgen -d -- "$cur"))
            return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-o --output= --output-dir= --from= --to= --utf8 --lf
            --template-dir= -v --verbose --in-html --php --html-header --semicolon --hex
            --ascii --html5 --decode --paragraph --paragraph-align= --list --list-align= --list-type=
            -h --help -V --version' -- "$cur"))
        # An option that takes a value goes on with it, after its '='.
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _zorvane_convert zorvane-convert
