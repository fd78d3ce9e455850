#!/usr/bin/env bash
# Installs the Debian packages Corvana needs to build, run and test. Quick when all are there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qtbase5-dev qtbase5-dev-tools
    # corvana-reader reads 3MF with lib3mf, OBJ, PLY and OFF with Assimp; it checks the XML of
    # a 3MF package with expat and libzip.
    libassimp-dev lib3mf-dev libexpat1-dev libzip-dev
    libgl-dev libglu1-mesa-dev libbenchmark-dev
    # A simplified copy of a large model is drawn while the view moves.
    libmeshoptimizer-dev
    xvfb xauth libgl1-mesa-dri fonts-dejavu-core
    # The install test validates with these; scripts/package.sh needs dpkg-dev and file.
    desktop-file-utils appstream man-db dpkg-dev file lintian
    # The install test matches the thumbnailer's MIME types with the system's database.
    shared-mime-info
)
if [ "${1:-}" = "--desktop-tools" ]; then
    # fstl, f3d and admesh are the peers the frame and load figures are compared with;
    # bench/window-frames.sh builds its window watcher with gcc and libx11-dev.
    packages+=(openbox xdotool imagemagick x11-utils fstl f3d admesh gcc libx11-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
