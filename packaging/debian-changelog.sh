#!/bin/sh
# debian-changelog.sh CHANGELOG.md VERSION PROJECT_VERSION MAINTAINER EPOCH
# Writes CHANGELOG.md as a Debian changelog on standard output. Each "## X.Y.Z
# - YYYY-MM-DD" section is an entry and each "- " item of it a "  * " line,
# wrapped to fit 80 columns. The first section must be PROJECT_VERSION's; its
# entry takes this build's VERSION (with the commits since the release) and
# the sources' date EPOCH, so that package, programs and changelog agree.
set -eu
[ $# -eq 5 ] || { echo "usage: $0 CHANGELOG.md VERSION PROJECT_VERSION MAINTAINER EPOCH" >&2; exit 2; }
source=$1 version=$2 project_version=$3 maintainer=$4 epoch=$5

first=$(sed -n 's/^## \([^ ]*\).*/\1/p' "$source" | head -n 1)
if [ "$first" != "$project_version" ]; then
    echo "$source: the first section is \"$first\", the project's version is $project_version:" \
         "add a section for $project_version" >&2
    exit 1
fi

# One line per entry: version, date (YYYY-MM-DD), then its items, each
# joined to one line; wrapped and dated below.
awk -v top_version="$version" '
    function flush_item() {
        if (item != "") { print "ITEM " item; item = "" }
    }
    /^## / {
        flush_item()
        n = split($0, words, " ")
        entry_version = words[2]
        date = ""
        for (i = 3; i <= n; ++i)
            if (words[i] ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) date = words[i]
        if (!seen++) entry_version = top_version
        print "ENTRY " entry_version " " date
        in_section = 1
        next
    }
    /^#/ { flush_item(); in_section = 0; next }
    !in_section { next }
    /^- / { flush_item(); item = substr($0, 3); next }
    /^[ \t]+[^ \t]/ && item != "" { sub(/^[ \t]+/, ""); item = item " " $0; next }
    { flush_item() }
    END { flush_item() }
' "$source" | tr -d '`' | {
    entries=0
    while IFS= read -r line; do
        case "$line" in
        ENTRY*)
            set -- $line
            [ $entries -eq 0 ] || printf '\n -- %s  %s\n\n' "$maintainer" "$stamp"
            entries=$((entries + 1))
            printf 'lumora (%s) unstable; urgency=medium\n\n' "$2"
            if [ $entries -eq 1 ]; then
                stamp=$(LC_ALL=C date -u -R -d "@$epoch")
            elif [ -n "${3:-}" ]; then
                stamp=$(LC_ALL=C date -u -R -d "$3 12:00:00")
            else
                echo "$source: the section of $2 has no date (YYYY-MM-DD)" >&2
                exit 1
            fi
            ;;
        ITEM*)
            printf '%s\n' "${line#ITEM }" | fold -s -w 74 | sed 's/ *$//' \
                | awk 'NR == 1 { print "  * " $0; next } { print "    " $0 }'
            ;;
        esac
    done
    [ $entries -eq 0 ] || printf '\n -- %s  %s\n' "$maintainer" "$stamp"
}
