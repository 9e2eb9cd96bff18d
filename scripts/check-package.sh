#!/usr/bin/env bash
# Builds the Debian package and its debug symbols (scripts/package.sh), has
# lintian check them (an error fails), installs them with dpkg into a scratch root whose package
# database is this machine's (so its Depends are checked against what is
# installed here, and nothing outside the scratch root is touched), then runs
# what it installed: slidekit --version, man -w slidekit, slidekit new (a show
# from the installed template) and that show played in a pseudo-terminal to
# its success report and made a video by the installed encoder
# (/usr/lib/slidaroo/slidekit-video), and the template's debug file found by
# its build id.
# Last it purges the packages and finds that no file of them is left.
# dpkg installs as root only: run by hand as another user it says so and does
# nothing. With CI=true a missing tool fails instead of skipping.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  if [ "${CI:-}" = true ]; then
    echo "check-package: FAILED: $1 (CI runs every check)" >&2
    exit 1
  fi
  echo "check-package: skipped: $1"
  exit 0
}
fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "dpkg installs packages as root only"
for tool in dpkg dpkg-deb dpkg-query lintian man python3 readelf; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool (scripts/install-deps.sh installs it)"
done

mapfile -t debs < <(scripts/package.sh)
[ ${#debs[@]} -eq 2 ] || fail "scripts/package.sh gave ${#debs[@]} packages, not the main one and its debug symbols"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "check-package: ${debs[*]}"
dpkg-deb -f "$deb" Depends Recommends

for package in "${debs[@]}"; do
  lintian --fail-on error "$package" || fail "lintian reports an error on $(basename "$package")"
done

root=$(mktemp -d /tmp/slidaroo-package-root.XXXXXX)
work=$(mktemp -d /tmp/slidaroo-package-show.XXXXXX)
trap 'rm -rf "$root" "$work"' EXIT
# The scratch root's package database: this machine's installed packages (their
# status, and an empty file list each, since none of their files is there).
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
: >"$admin/available"
dpkg-query -W -f='${binary:Package}\n' | while read -r name; do : >"$admin/info/$name.list"; done

dpkg --root="$root" -i "${debs[@]}"
dpkg-query --root="$root" -L slidaroo slidaroo-dbgsym | grep -v "^$" | sort -u >"$work/files"
while read -r path; do
  [ -e "$root$path" ] || fail "dpkg lists $path, which the scratch root lacks"
done <"$work/files"

# The template's debug information where debuggers look for it by its build id.
build_id=$(readelf -n "$root/usr/share/slidaroo/Demo.exe" | sed -n 's/^ *Build ID: //p')
[ -n "$build_id" ] || fail "the installed Demo.exe has no build id"
[ -f "$root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
  fail "slidaroo-dbgsym holds no debug file for the build id $build_id of the installed Demo.exe"

slidekit=$root/usr/bin/slidekit
"$slidekit" --version | tee "$work/version"
grep -q "Slidaroo $version" "$work/version" || fail "slidekit --version does not name version $version"

page=$(MANPATH=$root/usr/share/man man -w slidekit) || fail "man -w finds no page of slidekit in the package"
case $page in
  "$root"/usr/share/man/*) echo "check-package: man -w slidekit: ${page#"$root"}" ;;
  *) fail "man -w slidekit gives $page, not the package's page" ;;
esac

# The installed template is the only Demo.exe that slidekit can find here.
show=$work/show
"$slidekit" new "$show"
python3 scripts/play-in-pty.py "$show" "Slidaroo $version completed successfully."

# slidekit video runs the encoder in the package's private folder, off the PATH.
[ -x "$root/usr/lib/slidaroo/slidekit-video" ] || fail "the package holds no /usr/lib/slidaroo/slidekit-video"
"$slidekit" video "$show" -o "$work/show.webm" --timeout 1
[ "$(head -c 4 "$work/show.webm" | od -An -tx1 | tr -d ' \n')" = 1a45dfa3 ] ||
  fail "slidekit video made no WebM through the installed encoder"
echo "check-package: slidekit video: $(stat -c %s "$work/show.webm") bytes of WebM"

dpkg --root="$root" --purge slidaroo-dbgsym slidaroo
left=()
while read -r path; do
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then left+=("$path"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "files of the package left after its purge: ${left[*]}"
others=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$admin" -not -path "$admin/*")
[ -z "$others" ] || fail "left in the scratch root after the purge: $others"
echo "check-package: built, checked by lintian, installed, run, played and purged without a trace"
