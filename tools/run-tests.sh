#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs every test (no display needed).
set -eu
cd "$(dirname "$0")/.."
./tools/setup-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
./tools/check-install.sh
