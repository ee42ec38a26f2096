#!/usr/bin/env bash
# Installs the system packages, builds every deliverable in Release and installs the plug-in
# bundles where Linux hosts look for them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORBELL_BUILD_DIR:-$root/build}"

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-liberation2 fonts-dejavu-core
    libx11-dev libxtst-dev libxfixes-dev
    clang libclang-rt-14-dev llvm
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build"
