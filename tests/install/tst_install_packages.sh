#!/bin/bash
# tst_install_packages.sh SOURCE
# scripts/install-packages against a stand-in dpkg-query and apt-get: which
# package states count as installed, and how it waits for a package manager
# held by another program. Nothing is installed.
set -eu
script=$1/scripts/install-packages
work=$(mktemp -d "${TMPDIR:-/tmp}/tst_install_packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

mkdir -p "$work/bin"
# dpkg-query -W -f=... NAME[:ARCH]: the lines written in status/NAME (each
# "NAME[:ARCH] STATUS"), only that ARCH's when one is named; else none.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
for name; do :; done
base=${name%%:*}
[ -f "$FAKE/status/$base" ] || { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
case "$name" in
  *:*) grep "^$name " "$FAKE/status/$base" \
         || { echo "dpkg-query: no packages found matching $name" >&2; exit 1; } ;;
  *) cat "$FAKE/status/$base" ;;
esac
EOF
printf '#!/bin/sh\necho amd64\n' >"$work/bin/dpkg"
# apt-get: logged; refused for as many calls as the number in "held" says
# (-1: always), as apt refuses while another apt or dpkg holds its lock.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$FAKE/apt.log"
held=$(cat "$FAKE/held")
if [ "$held" != 0 ]; then
    [ "$held" = -1 ] || echo $((held - 1)) >"$FAKE/held"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
if [ -f "$FAKE/unknown" ] && [ "${3:-}" = install ]; then
    echo "E: Unable to locate package $(cat "$FAKE/unknown")" >&2
    exit 100
fi
EOF
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin"/*

# Each case: name | package=status,... (a status "ARCH:status/..." for copies of
# several architectures) | held | expected status | expected
# apt-get calls, ";"-separated ("" for none) | a text the output must hold.
cases='
all installed, triggers pending or awaited|a=install ok installed,b=install ok triggers-pending,c=install ok triggers-awaited|0|0||
missing, removed, half set up: only those|a=install ok installed,b=none,c=deinstall ok config-files,d=install ok half-configured|0|0|apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 install -y -qq b c d|Installing: b c d
held twice, then free: waits and installs|a=none|2|0|apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 install -y -qq a|Waiting for another apt or dpkg
held for good: gives up and says so|a=none|-1|100|apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 update -qq|still held by another program
second architecture: the host copy, or the one named, counts|a=amd64:install ok installed/armhf:install ok installed,b=armhf:install ok installed,c:armhf=amd64:install ok installed,d:armhf=amd64:install ok installed/armhf:install ok installed,e=amd64:none/armhf:install ok installed|0|0|apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 install -y -qq b c:armhf e|Installing: b c:armhf e
another failure: no second try|UNKNOWN=none|0|100|apt-get -o DPkg::Lock::Timeout=1 update -qq;apt-get -o DPkg::Lock::Timeout=1 install -y -qq UNKNOWN|Unable to locate package
'

while IFS='|' read -r name packages held expected_status expected_calls expected_text; do
    [ -n "$name" ] || continue
    export FAKE="$work/case"
    rm -rf "$FAKE"
    mkdir -p "$FAKE/status"
    echo "$held" >"$FAKE/held"
    : >"$FAKE/apt.log"
    names=()
    IFS=, read -ra pairs <<<"$packages"
    for pair in "${pairs[@]}"; do
        pkg=${pair%%=*} status=${pair#*=}
        names+=("$pkg")
        base=${pkg%%:*}
        case "$status" in
          none) ;;
          *:*) tr '/' '\n' <<<"$status" | while IFS=: read -r arch st; do
                 [ "$st" = none ] || echo "$base:$arch $st"
               done >"$FAKE/status/$base" ;;
          *) echo "$base $status" >"$FAKE/status/$base" ;;
        esac
        [ "$pkg" != UNKNOWN ] || echo "$pkg" >"$FAKE/unknown"
    done
    status=0
    PATH="$work/bin:$PATH" LUMORA_APT_WAIT=3 LUMORA_APT_POLL=1 \
        "$script" "${names[@]}" >"$work/out" 2>&1 || status=$?
    calls=$(paste -sd ';' "$FAKE/apt.log")
    if [ "$status" != "$expected_status" ] || [ "$calls" != "$expected_calls" ] \
       || { [ -n "$expected_text" ] && ! grep -qF -- "$expected_text" "$work/out"; }; then
        echo "FAIL: $name: status $status (want $expected_status)"
        echo "  apt-get calls: $calls"
        echo "  wanted:        $expected_calls"
        sed 's/^/  | /' "$work/out"
        failures=$((failures + 1))
    else
        echo "PASS: $name"
    fi
done <<EOF
$cases
EOF
[ $failures -eq 0 ]
