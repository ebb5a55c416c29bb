#!/usr/bin/env bash
# The manual pages and the bash completion of the command-line programs, made at build time from
# the programs' own help, so that they say what the programs do and list every command as it
# is: a new command, option or choice appears in them with the next build.
#
#   help_pages.sh manual PROGRAM VERSION EPOCH OUTPUT [INCLUDE]
#       OUTPUT: PROGRAM's manual page (section 1), by help2man from `PROGRAM --help`, with a
#       COMMANDS section that gives each command's own help (`PROGRAM COMMAND... --help`),
#       dated EPOCH (seconds since 1970, UTC); INCLUDE, a help2man include file, adds what the
#       help does not say (the files, the environment).
#   help_pages.sh completion PROGRAM NAME OUTPUT
#       OUTPUT: the bash completion of the command NAME: its commands at each level, their
#       options, the choices of an option that lists them, file names elsewhere.
#
# The help read is the English one. A command is an entry of a help's list whose name is one
# lower-case word (options start with "-", arguments are upper-case).
set -euo pipefail

mode=$1
program=$2

# The programs read no settings to print their help: give them empty folders all the same.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
help_of() {
    env -u LANGUAGE -u LC_ALL LANG=C.UTF-8 TOLVANE_LANGUAGE=en HOME="$scratch" \
        XDG_CONFIG_HOME="$scratch" XDG_DATA_HOME="$scratch" "$program" "$@" --help
}

# The commands of one help text, one per line.
commands_in() {
    awk '/^  [a-z][a-z0-9-]*(   *|$)/ { print $1 }'
}

# Every command path below the program, depth first ("roots", "roots add", ...).
command_paths() {
    local prefix=("$@") command
    for command in $(help_of "${prefix[@]}" | commands_in); do
        echo "${prefix[*]:+${prefix[*]} }$command"
        command_paths "${prefix[@]}" "$command"
    done
}

# A help text as roff: the first line, the usage, then each list as a sub-heading with one
# tagged paragraph per entry. Lines after the last list that repeat the program's own closing
# text (its exit codes) are left out.
help_to_roff() {
    local closing=$1
    awk -v closing="$closing" '
        function escape(text) {
            gsub(/\\/, "\\e", text)
            gsub(/-/, "\\-", text)
            return text
        }
        function line(text) {
            if (text ~ /^[.'"'"']/) text = "\\&" text
            print text
        }
        NR == 1 { line(escape($0)); next }
        /^Usage: / {
            print ".PP"
            sub(/^Usage: /, "")
            line("\\fB" escape($0) "\\fR")
            next
        }
        /^$/ { in_list = 0; next }
        /^[^ ].*:$/ { print ".PP"; line("\\fI" escape($0) "\\fR"); in_list = 1; next }
        in_list && /^  [^ ]/ {
            entry = $0
            sub(/^  /, "", entry)
            name = entry
            text = ""
            if (match(entry, /   */)) {
                name = substr(entry, 1, RSTART - 1)
                text = substr(entry, RSTART + RLENGTH)
            }
            print ".TP"
            line("\\fB" escape(name) "\\fR")
            if (text != "") line(escape(text))
            next
        }
        in_list && /^                    / { sub(/^ +/, ""); line(escape($0)); next }
        $0 == closing { next }
        { print ".PP"; line(escape($0)) }
    '
}

manual() {
    local version=$1 epoch=$2 output=$3 extra=${4:-}
    local name=${program##*/} main closing summary
    main=$(help_of)
    closing=$(printf '%s\n' "$main" | awk 'NF { last = $0 } END { print last }')
    summary=$(printf '%s\n' "$main" | head -n 1)
    summary=${summary#"$name: "}
    {
        # The program's own include first: what it holds before its first section is a comment.
        if [ -n "$extra" ]; then
            cat "$extra"
            printf '\n'
        fi
        local path first=1
        while read -r path; do
            if [ "$first" = 1 ]; then
                first=0
                printf '[COMMANDS]\n'
                printf 'What each command takes, as %s prints it.\n' \
                    "\\fB$name\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR"
            fi
            printf '.SS "%s"\n' "$name $path"
            # shellcheck disable=SC2086 # a path is words
            help_of $path | help_to_roff "$closing"
        done < <(command_paths)
        printf '[SEE ALSO]\n'
        if [ "$name" = tolvane ]; then
            printf '%s\n' '\fBtolvane\-cli\fR(1), \fBtolvane\-thumbnailer\fR(1)'
        else
            printf '%s\n' '\fBtolvane\fR(1)'
        fi
    } >"$scratch/include.tmp"
    mv "$scratch/include.tmp" "$scratch/include"
    # help2man runs the program itself: through a wrapper that gives it the same environment.
    cat >"$scratch/$name" <<EOF
#!/bin/sh
exec env -u LANGUAGE -u LC_ALL LANG=C.UTF-8 TOLVANE_LANGUAGE=en HOME="$scratch" \
    XDG_CONFIG_HOME="$scratch" XDG_DATA_HOME="$scratch" "$program" "\$@"
EOF
    chmod +x "$scratch/$name"
    SOURCE_DATE_EPOCH=$epoch help2man --no-info --no-discard-stderr --section=1 \
        --version-string="$version" --name="$summary" --include="$scratch/include" \
        --output="$output.tmp" "$scratch/$name"
    mv "$output.tmp" "$output"
}

# An option entry of a help list: "-l,--long", "--settings TEXT", "--field TEXT:{a,b}".
# Prints "NAMES<TAB>TAKES_VALUE<TAB>CHOICES".
options_in() {
    awk '
        /^  -/ {
            entry = $0
            sub(/^  /, "", entry)
            if (match(entry, /   */)) entry = substr(entry, 1, RSTART - 1)
            split(entry, words, " ")
            names = words[1]
            gsub(/,/, " ", names)
            value = (entry ~ / /) ? 1 : 0
            choices = ""
            if (match(entry, /\{[^}]*\}/)) {
                choices = substr(entry, RSTART + 1, RLENGTH - 2)
                gsub(/,/, " ", choices)
            }
            print names "\t" value "\t" choices
        }
    '
}

completion() {
    local command_name=$1 output=$2
    local function_name=_${command_name//[^a-zA-Z0-9]/_}
    {
        cat <<EOF
# bash completion for $command_name, made from its help at build time.
# shellcheck shell=bash
$function_name() {
    local cur prev words cword
    _init_completion || return

    # The command path typed so far, the values of options skipped.
    local path="" i
    for ((i = 1; i < cword; i++)); do
        case \${words[i]} in
        -*) ;;
        *)
            case "\$path|\${words[i-1]}" in
EOF
        # Options that take a value: the word after them is that value, not a command.
        local path paths=("")
        while read -r path; do paths+=("$path"); done < <(command_paths)
        for path in "${paths[@]}"; do
            # shellcheck disable=SC2086 # a path is words
            help_of $path | options_in | while IFS=$'\t' read -r names value _; do
                [ "$value" = 1 ] || continue
                local name
                for name in $names; do printf '            "%s|%s") continue ;;\n' "$path" "$name"; done
            done
        done
        cat <<EOF
            esac
            case "\$path|\${words[i]}" in
EOF
        for path in "${paths[@]}"; do
            local command
            # shellcheck disable=SC2086 # a path is words
            for command in $(help_of $path | commands_in); do
                printf '            "%s|%s") path="%s" ;;\n' "$path" "$command" \
                    "${path:+$path }$command"
            done
        done
        cat <<EOF
            esac
            ;;
        esac
    done

    local commands="" options="" files=1
    case "\$path|\$prev" in
EOF
        for path in "${paths[@]}"; do
            # shellcheck disable=SC2086 # a path is words
            help_of $path | options_in | while IFS=$'\t' read -r names value choices; do
                [ "$value" = 1 ] || continue
                local name
                for name in $names; do
                    if [ -n "$choices" ]; then
                        printf '    "%s|%s") COMPREPLY=($(compgen -W "%s" -- "$cur")); return ;;\n' \
                            "$path" "$name" "$choices"
                    else
                        printf '    "%s|%s") _filedir; return ;;\n' "$path" "$name"
                    fi
                done
            done
        done
        cat <<EOF
    esac
    case \$path in
EOF
        for path in "${paths[@]}"; do
            local help commands options files=0
            # shellcheck disable=SC2086 # a path is words
            help=$(help_of $path)
            commands=$(printf '%s\n' "$help" | commands_in | tr '\n' ' ')
            options=$(printf '%s\n' "$help" | options_in | cut -f1 | tr '\n' ' ')
            # Arguments (upper-case entries) are files, folders or words: offer file names.
            printf '%s\n' "$help" | grep -qE '^  [A-Z][A-Z0-9_]*( |$)' && files=1
            printf '    "%s") commands="%s" options="%s" files=%d ;;\n' "$path" \
                "${commands% }" "${options% }" "$files"
        done
        cat <<EOF
    esac
    if [[ \$cur == -* ]]; then
        COMPREPLY=(\$(compgen -W "\$options" -- "\$cur"))
        return
    fi
    COMPREPLY=(\$(compgen -W "\$commands" -- "\$cur"))
    [ "\$files" = 1 ] && _filedir
}
complete -F $function_name $command_name
EOF
    } >"$output.tmp"
    mv "$output.tmp" "$output"
}

case $mode in
manual) manual "$3" "$4" "$5" "${6:-}" ;;
completion) completion "$3" "$4" ;;
*)
    echo "usage: help_pages.sh manual|completion PROGRAM ..." >&2
    exit 2
    ;;
esac
