#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from build/game/.
set -euo pipefail
cd "$(dirname "$0")"
. tools/scripts/packages.sh
velmorrow_install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORROW_TESTS=OFF -DVELMORROW_BENCH=OFF >/dev/null
cmake --build build
exec ./build/game/velmorrow "$@"
