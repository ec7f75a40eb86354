#!/bin/sh
# tst_version.sh SOURCE
# packaging/Version.cmake in a small project of its own, in a git history
# made here: the version of each build between and at release tags, each
# later build's version above the one before (so apt upgrades to it), and a
# commit moving the version of a configured build at its next build.
set -eu
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tst_version.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

repo=$work/repo
mkdir -p "$repo/packaging"
cp "$source/packaging/Version.cmake" "$repo/packaging/"
# The version is written at every build, as the programs' version source is.
cat >"$repo/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(Probe LANGUAGES NONE VERSION 0.2.0)
include(packaging/Version.cmake)
add_custom_target(version ALL COMMAND ${CMAKE_COMMAND} -E echo_append ${LUMORA_VERSION}
                  > ${CMAKE_BINARY_DIR}/version.txt VERBATIM)
EOF

git_in() {
    git -C "$repo" -c user.name=Test -c user.email=test@example.org -c commit.gpgsign=false \
        -c tag.gpgsign=false "$@"
}
commit() {
    echo "$1" >>"$repo/history"
    git_in add -A >/dev/null
    git_in commit -qm "$1"
}
head_hash() {
    git_in rev-parse --short=7 HEAD
}
# The version a fresh build of the repository gets.
version() {
    rm -rf "$work/build"
    cmake -S "$repo" -B "$work/build" >"$work/configure.log" 2>&1 || return 1
    cmake --build "$work/build" >/dev/null 2>&1 || return 1
    cat "$work/build/version.txt"
}
previous=""
# expect NAME VERSION: this build's version, above the one before.
expect() {
    got=$(version) || { fail "$1: configure failed"; cat "$work/configure.log"; return; }
    if [ "$got" != "$2" ]; then
        fail "$1: $got, not $2"
    elif [ -n "$previous" ] && ! dpkg --compare-versions "$got" gt "$previous"; then
        fail "$1: $got does not sort above $previous"
    else
        echo "PASS: $1: $got"
    fi
    previous=$got
}

# Without git (a source tarball): the project's version.
expect "no history" 0.2.0
previous=""

git_in init -q
commit first
commit second
expect "before any release tag" "0.2.0~git2.$(head_hash)"
# The release before is tagged (before the version was raised to 0.2.0, in
# a real history, so no build counted from the start in between).
git_in tag v0.1.0
previous=""
commit third
expect "after the last release" "0.2.0~git1.$(head_hash)"
commit fourth
expect "one more commit" "0.2.0~git2.$(head_hash)"
git_in tag v0.2.0
expect "the release" 0.2.0
commit fifth
expect "past the release, version not raised" "0.2.0+git1.$(head_hash)"

# A configured build follows the next commit without being configured again.
commit sixth
cmake --build "$work/build" >/dev/null 2>&1 || fail "build after a commit"
[ "$(cat "$work/build/version.txt")" = "0.2.0+git2.$(head_hash)" ] \
    || fail "a build after a commit still says $(cat "$work/build/version.txt")"
[ $failures -gt 0 ] || echo "PASS: a configured build takes the next commit's version"

# A tag past the project's version is a mistake, said at configure time.
git_in tag v0.3.0
if version >/dev/null; then
    fail "a tag above the project's version was taken"
elif ! grep -q "past the project's version" "$work/configure.log"; then
    fail "a tag above the project's version: $(cat "$work/configure.log")"
else
    echo "PASS: a tag above the project's version is refused"
fi

[ $failures -eq 0 ]
