#!/usr/bin/env bash
# Renders every sample fixture room of tools/geomview/fixtures into
# <build>/gallery/<room>/ (summary, meshes and the pictures from above, below,
# inside and outside), for looking at, not for comparing.
#   geometry_gallery.sh [build folder]   (build by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j4 --target geomview game_data model_data
status=0
for room in tools/geomview/fixtures/*.room; do
  name=$(basename "$room" .room)
  out="$build/gallery/$name"
  rm -rf "$out"
  if "$build/tools/geomview/geomview" --game "$build/game" --room "$room" --out "$out" --views --rebuild; then
    echo "gallery: $out"
  else
    echo "gallery: $room failed" >&2
    status=1
  fi
done
exit $status
