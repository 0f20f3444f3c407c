# bash completion for karben_save: commands, their options, and files.
_karben_save()
{
    local cur prev command i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    case $prev in
        --game)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --patch | --to | -o)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
    esac
    local options
    case $command in
        '') COMPREPLY=($(compgen -W "dump get set patch apply diff check schema versions restore --help --version" -- "$cur")); return ;;
        dump) options="--game --raw --compact" ;;
        get) options="--game --raw-output" ;;
        set) options="--dry-run --in-place -o --no-version" ;;
        patch) options="--patch --dry-run --in-place --all-or-nothing --raw --no-version" ;;
        apply) options="--to --dry-run --in-place --no-version" ;;
        diff) options="--raw --compact" ;;
        check | schema) options= ;;
        versions) options="--json --show --game --raw" ;;
        restore) options="--dry-run --in-place --no-version" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --json-report --help" -- "$cur"))
        return
    fi
    if [[ $command == set && $cur == /* ]]; then
        COMPREPLY=($(compgen -W "/money= /items/ /characters/" -- "$cur"))
        compopt -o nospace 2>/dev/null
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _karben_save karben_save
