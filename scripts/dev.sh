#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then runs the tests
# ("test") or starts the program ("run").
#   BYPASSCALC_WERROR=ON    treat warnings as errors
#   BYPASSCALC_SANITIZE=ON  build and test with AddressSanitizer and UBSan (in build-sanitize/)
set -euo pipefail

action=${1:-test}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    cmake g++ make
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev fonts-dejavu-core fonts-liberation
    libtomlplusplus-dev libcli11-dev nlohmann-json3-dev ngspice
    cups printer-driver-cups-pdf libcups2-dev poppler-utils
    xdg-utils
    desktop-file-utils appstream dpkg-dev file lintian
)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local build=$1
    shift
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBYPASSCALC_WERROR="${BYPASSCALC_WERROR:-OFF}" "$@"
    cmake --build "$build" -j "$(nproc)"
}

install_missing

case "$action" in
test)
    if [ "${BYPASSCALC_SANITIZE:-OFF}" = ON ]; then
        build="$root/build-sanitize"
        configure_and_build "$build" -DBYPASSCALC_SANITIZE=ON -DBYPASSCALC_BENCHMARKS=OFF
    else
        build="$root/build"
        configure_and_build "$build" -DBYPASSCALC_SANITIZE=OFF
    fi
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
run)
    build="$root/build"
    configure_and_build "$build"
    exec "$build/app/bypasscalc"
    ;;
*)
    echo "usage: $0 test|run" >&2
    exit 2
    ;;
esac
