#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), has lintian check it (an
# error fails), installs it with dpkg into a scratch root whose package
# database is this machine's (so its Depends are checked against what is
# installed here, and nothing outside the scratch root is touched), then runs
# what it installed: slidekit --version, man -w slidekit, slidekit new (a show
# from the installed template) and that show played in a pseudo-terminal to
# its success report. Last it purges the package and finds that no file of it
# is left.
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
for tool in dpkg dpkg-deb dpkg-query lintian man python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool (scripts/install-deps.sh installs it)"
done

deb=$(scripts/package.sh)
version=$(dpkg-deb -f "$deb" Version)
echo "check-package: $deb"
dpkg-deb -f "$deb" Depends Recommends

lintian --fail-on error "$deb" || fail "lintian reports an error on $(basename "$deb")"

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

dpkg --root="$root" -i "$deb"
dpkg-query --root="$root" -L slidaroo >"$work/files"
while read -r path; do
  [ -e "$root$path" ] || fail "dpkg lists $path, which the scratch root lacks"
done <"$work/files"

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

dpkg --root="$root" --purge slidaroo
left=()
while read -r path; do
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then left+=("$path"); fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "files of the package left after its purge: ${left[*]}"
others=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$admin" -not -path "$admin/*")
[ -z "$others" ] || fail "left in the scratch root after the purge: $others"
echo "check-package: built, checked by lintian, installed, run, played and purged without a trace"
