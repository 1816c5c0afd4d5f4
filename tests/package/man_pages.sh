#!/usr/bin/env bash
# The manual pages as man shows them: each command's page, rendered with
# `man -l`, lists every option of the command's --help as an entry of its
# own, keeps the help's Japanese, has the usage in SYNOPSIS and nothing of
# it in DESCRIPTION, and states nothing about the machine that built it.
#
#   man_pages.sh <man page folder> <command>...
set -euo pipefail
pages=$1
shift
export LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=0
problems=0
fail() { echo "man_pages: $*" >&2; problems=$((problems + 1)); }

for command in "$@"; do
    name=$(basename "$command")
    page=$(ls "$pages/$name".[16].gz 2>/dev/null | head -n1 || true)
    [ -n "$page" ] || { fail "$name: no page in $pages"; continue; }
    text=$(man -l "$page" 2>&1 | col -b)
    help=$(QT_QPA_PLATFORM=offscreen "$command" --help)
    echo "== $name: $(printf '%s\n' "$text" | wc -l) lines"

    # Every option of the help is an entry: a line of the page that starts
    # with it (after the indent), not a word inside another entry's text.
    options=$(printf '%s\n' "$help" | sed -nE 's/^  (-[A-Za-z], )?(--[a-z][a-z-]*).*/\2/p')
    [ -n "$options" ] || fail "$name: no options found in --help"
    for option in $options; do
        printf '%s\n' "$text" | grep -qE "^ +(-[A-Za-z], )?$option( |$)" ||
            fail "$name: $option is not an entry of the page"
    done

    # The help's Japanese comes through, not as "?".
    printf '%s\n' "$text" | grep -q '??' && fail "$name: the page has '??' where text was lost"
    while IFS= read -r word; do
        [ -n "$word" ] || continue
        printf '%s\n' "$text" | grep -qF -- "$word" || fail "$name: '$word' of --help is not in the page"
    done < <(printf '%s\n' "$help" | grep -oP '[^\x00-\x7F]+' | sort -u)

    # The usage stands in SYNOPSIS, and DESCRIPTION holds none of it.
    usage=$(printf '%s\n' "$help" | sed -n 's/^Usage: //p' | head -n1)
    synopsis=$(printf '%s\n' "$text" | sed -n '/^SYNOPSIS/,/^[A-Z]/p')
    description=$(printf '%s\n' "$text" | sed -n '/^DESCRIPTION/,/^[A-Z]/p')
    # shellcheck disable=SC2086 # words of the usage, one by one
    [ "$(printf '%s\n' "$synopsis" | sed -n 2p | xargs)" = "$(echo $usage)" ] ||
        fail "$name: SYNOPSIS is not the usage line: $synopsis"
    printf '%s\n' "$description" | grep -qE "Usage|^ +$name " && fail "$name: usage text in DESCRIPTION"

    # Nothing of the build machine: its processor count, host or user name.
    cpus=$(nproc)
    printf '%s\n' "$text" | grep -qE "default:? $cpus[,)]" && fail "$name: the build machine's processor count ($cpus) is in the page"
    for fact in "$(hostname)" "$(id -un)"; do
        [ ${#fact} -ge 4 ] || continue
        printf '%s\n' "$text" | grep -qwF -- "$fact" && fail "$name: the page names '$fact' of the build machine"
    done
done
[ "$problems" -eq 0 ] || { echo "man_pages: $problems problems" >&2; exit 1; }
echo "man_pages: every page lists its options, keeps its Japanese and states no build-machine fact"
