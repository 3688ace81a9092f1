#!/usr/bin/env bash
# Checks the built program as it installs: into a DESTDIR, its desktop entry
# and AppStream metadata validated, the installed batch program's report
# compared with the build folder's, and the Debian package built and checked
# with lintian. Run after a build (scripts/dev.sh test installs the tools).
#   usage: scripts/check-install.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

for tool in desktop-file-validate appstreamcli cpack dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-install: $tool is missing (bash scripts/dev.sh test installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bypasscalc-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
step() { echo "== check-install: $*"; }

step "install into a DESTDIR"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
installed="$work/root/usr"

step "desktop entry and AppStream metadata"
desktop-file-validate "$installed"/share/applications/*.desktop
appstreamcli validate --no-net "$installed"/share/metainfo/*.metainfo.xml

step "the installed programs"
"$installed/bin/bypasscalc" --version
"$installed/bin/bypasscalc-batch" --version
help=$("$installed/bin/bypasscalc" --help | sed -n 's/^Help page: //p')
if [ "$help" != "$installed/share/bypasscalc/kelvohelp.html" ] || [ ! -f "$help" ]; then
    echo "check-install: the installed program looks for its help page at '$help'" >&2
    exit 1
fi

step "installed bypasscalc-batch gives the build folder's report"
# The same relative names in two folders, since the report names its files.
for side in installed built; do
    mkdir -p "$work/$side"
    printf 'Decoupling for U7\r\nstartdata\r\n4, 0.1, 1.5, 0.05,0603, X7R\r\n2, 10, 2.5, 0.01\r\n1,0.001,0.8,0.2,NP0 0402\r\n' \
        >"$work/$side/caps.txt"
done
(cd "$work/installed" &&
    "$installed/bin/bypasscalc-batch" --output report.txt --list caps.txt --target 0.05 >found.txt)
(cd "$work/built" &&
    "$build/app/bypasscalc-batch" --output report.txt --list caps.txt --target 0.05 >found.txt)
# Without the start date and time (the first two lines) and the end time (the last).
without_stamps() { sed '1,2d;$d' "$1"; }
if ! diff <(without_stamps "$work/built/report.txt") <(without_stamps "$work/installed/report.txt") ||
    ! diff "$work/built/found.txt" "$work/installed/found.txt"; then
    echo "check-install: the installed program's report differs from the build folder's" >&2
    exit 1
fi
if [ "$(wc -l <"$work/installed/found.txt")" -lt 3 ]; then
    echo "check-install: the installed program found too few minima and maxima" >&2
    exit 1
fi

step "Debian package"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
package=$(ls "$work"/package/*.deb)
dpkg-deb --field "$package" Package Version Depends
lintian --fail-on error "$package"
step "passed"
