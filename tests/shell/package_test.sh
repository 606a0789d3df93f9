#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its fields and files.
# Usage: package_test.sh <build-dir> <version> <identifier> <product name>
set -euo pipefail
build=$1 version=$2 id=$3 name=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/tavrin-agent_"$version"_*.deb)

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = tavrin-agent ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
dpkg-deb -f "$deb" Depends | grep -q libwebkit2gtk-4.1 || fail "WebKitGTK dependency"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for expected in ./usr/bin/tavrin-agent ./usr/lib/tavrin-agent/tavrin-agent-launch \
    ./usr/share/applications/$id.desktop \
    ./usr/share/icons/hicolor/{16x16,32x32,128x128,256x256}/apps/$id.png \
    ./usr/share/man/man1/tavrin-agent.1.gz \
    ./usr/share/doc/tavrin-agent/{copyright,changelog.gz}; do
  grep -qx -- "$expected" <<<"$files" || fail "missing $expected"
done
# Only the agent: no test programs or backend in the package.
[ "$(grep -c '^./usr/bin/.' <<<"$files")" = 1 ] || fail "unexpected programs: $files"

# The launcher runs the agent in the per-user data folder, where its config file belongs.
root="$out/root"
dpkg-deb -x "$deb" "$root"
home="$out/home"
mkdir -p "$home"
sed "s|exec /usr/bin/tavrin-agent|exec pwd|" "$root/usr/lib/tavrin-agent/tavrin-agent-launch" \
  >"$out/launch"
[ "$(env -u XDG_DATA_HOME HOME="$home" sh "$out/launch")" = "$home/.local/share/$id" ] \
  || fail "launcher working directory"
[ "$(XDG_DATA_HOME="$out/data" sh "$out/launch")" = "$out/data/$id" ] \
  || fail "launcher working directory under XDG_DATA_HOME"
desktop="$root/usr/share/applications/$id.desktop"
grep -qx 'Exec=/usr/lib/tavrin-agent/tavrin-agent-launch' "$desktop" || fail "desktop Exec"
grep -qx "Name=$name" "$desktop" || fail "desktop Name"
grep -qx "Icon=$id" "$desktop" || fail "desktop Icon"
# Debian's own checks: no error or warning. The hardening of the program is reported at the
# lowest level ("info"), so it is looked for in the full report.
report=$(lintian --display-info "$deb" --fail-on error,warning 2>&1) || fail "lintian: $report"
! grep -q hardening- <<<"$report" || fail "lintian: $report"
echo "package ok: $(basename "$deb")"
