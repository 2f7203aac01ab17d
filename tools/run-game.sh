#!/bin/sh
# Sets up a fresh Debian 12 machine, builds the game and starts it.
set -eu
cd "$(dirname "$0")/.."
./tools/setup-deps.sh --game
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target geminogame
exec ./build/geminogame
