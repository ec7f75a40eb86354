#!/bin/sh
# tst_package.sh BUILD VERSION
# Makes the Debian package of BUILD as scripts/package does, into a folder of
# its own, and checks it: its version is VERSION, the one the programs print,
# its changelog is Debian's format with that version first, and lintian (when
# installed) finds no error or warning. A tag that is wrong for this package
# would be overridden in the package, each override with its reason; none is.
set -eu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tst_package.XXXXXX")
trap 'rm -rf "$work"' EXIT

command -v dpkg-shlibdeps >/dev/null || { echo "SKIP: no dpkg-shlibdeps (dpkg-dev)" >&2; exit 77; }
cpack --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/lumora_*.deb)
[ "$(basename "$deb")" = "lumora_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "package file $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/lumora"
[ -s "$doc/copyright" ] || fail "no copyright file"
gzip -dc "$doc/changelog.gz" >"$work/changelog" || fail "no changelog.gz"
[ "$(head -n 1 "$work/changelog")" = "lumora ($version) unstable; urgency=medium" ] \
    || fail "changelog starts with: $(head -n 1 "$work/changelog")"
if command -v dpkg-parsechangelog >/dev/null; then
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] \
        || fail "dpkg-parsechangelog reads another version"
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] \
        || fail "the changelog's maintainer is not the package's"
fi

if command -v lintian >/dev/null; then
    # As root lintian says it would rather not be; that is all it says then.
    status=0
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
    grep -v 'running with root privileges' "$work/lintian.log" >&2 || true
    [ $status -eq 0 ] || fail "lintian found errors or warnings"
else
    echo "lintian is not installed (scripts/setup installs it): the package was not checked with it" >&2
fi
echo "PASS: lumora_$version: version, changelog and lintian"
