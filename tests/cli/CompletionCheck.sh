#!/usr/bin/env bash
# CompletionCheck.sh SCRIPT: bash completes karben_save's commands and each
# command's own options.
set -euo pipefail
source "$1"
complete_line() { # words... (the last one is completed)
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _karben_save
    echo "${COMPREPLY[*]}"
}
expect() { # wanted words...
    local wanted=$1
    shift
    local got
    got=$(complete_line "$@")
    if [ "$got" != "$wanted" ]; then
        echo "completing '$*': got '$got', wanted '$wanted'" >&2
        exit 1
    fi
}
expect "dump diff" karben_save d
expect "get" karben_save --json-report ge
expect "--compact" karben_save dump a.sav --c
expect "--raw-output" karben_save get a.sav --raw-
expect "--patch" karben_save patch a.sav --pa
expect "--all-or-nothing" karben_save patch a.sav --a
expect "/money=" karben_save set a.sav /m
expect "versions" karben_save ver
expect "restore" karben_save re
expect "--show" karben_save versions a.sav --sh
expect "--no-version" karben_save restore a.sav 3 --no
expect "--no-version" karben_save set a.sav --no
echo ok
