#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds into build/ (or the folder given as $BUILD_DIR). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -v '^\s*#' scripts/packages.txt | grep -v '^\s*$')
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing Debian packages (a few minutes at the first run): ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "setup.sh: installing packages needs root: run it as root once, or install sudo" >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    # The installer's own words go to a log: on failure its last lines say why.
    log=$(mktemp "${TMPDIR:-/tmp}/setup-apt.XXXXXX")
    if ! { "${sudo_cmd[@]}" apt-get update -q &&
        "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
        >"$log" 2>&1; then
        echo "setup.sh: installing the packages failed; the installer's last lines:" >&2
        tail -n 25 "$log" >&2
        echo "(the whole output: $log)" >&2
        exit 1
    fi
    rm -f "$log"
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build_dir"
