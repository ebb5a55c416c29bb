#!/usr/bin/env bash
# Every command of tolvane-cli, its subcommands (roots add, roots remove) and every option any of
# them takes, as their help lists them, is named in the command-line reference.
#
#   cli_reference_test.sh TOLVANE_CLI REFERENCE.md
set -euo pipefail
cli=$1
reference=$2
export TOLVANE_LANGUAGE=en

# help ARGS...: the help of tolvane-cli ARGS.
help() { "$cli" "$@" --help; }
# The names listed under "Commands:" or "Subcommands:" in a help.
commands() { awk '/^(Sub)?[Cc]ommands:$/ { on = 1; next } /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }'; }
# The options listed under "Options:": each spelling of the first field ("-h,--help").
options() {
    awk '/^Options:$/ { on = 1; next } /^$/ { on = 0 } on && /^  -/ { print $1 }' | tr ',' '\n'
}

missing=0
named() {
    if ! grep -qE -- "$1" "$reference"; then
        echo "FAIL: $reference does not name $2"
        missing=1
    fi
}

mapfile -t top < <(help | commands)
invocations=("")
for command in "${top[@]}"; do
    invocations+=("$command")
    mapfile -t sub < <(help "$command" | commands)
    for subcommand in "${sub[@]}"; do invocations+=("$command $subcommand"); done
done
# The help must have been read: the commands and their subcommands the tests know are there.
for expected in ls info find "roots add" "roots remove" play; do
    if ! printf '%s\n' "${invocations[@]}" | grep -qxF "$expected"; then
        echo "FAIL: '$expected' not found in the help of $cli"
        exit 1
    fi
done

for invocation in "${invocations[@]}"; do
    # shellcheck disable=SC2086 # the invocation's words are separate arguments
    if [ -n "$invocation" ]; then
        named "tolvane-cli $invocation([^a-z-]|\$)" "the command '$invocation'"
    fi
    mapfile -t opts < <(help $invocation | options)
    if [ ${#opts[@]} -eq 0 ]; then
        echo "FAIL: no options read from the help of '$invocation'"
        exit 1
    fi
    for option in "${opts[@]}"; do
        named "(^|[^a-zA-Z-])$option([^a-zA-Z-]|\$)" "$option of '${invocation:-tolvane-cli}'"
    done
done
exit $missing
