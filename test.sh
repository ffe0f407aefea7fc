#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. tools/scripts/packages.sh
velmorrow_install_packages

jobs=$(nproc)
export VELMORROW_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=2
# The leak checker's thread walk can fault on dynamic TLS entries the GL
# driver leaves behind; without its __tls_get_addr hook it does not read them.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

status=0
# Every folder declares the libraries whose headers it includes.
tools/scripts/check_includes.sh || status=1
# The code style, once the tree has been formatted (the file .format-checked
# at the top turns the check on).
if [ -e .format-checked ]; then
  tools/scripts/check_format.sh || status=1
fi
for variant in build build-asan; do
  sanitize=OFF
  [ "$variant" = build-asan ] && sanitize=ON
  echo "== $variant"
  cmake -S . -B "$variant" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORROW_SANITIZE=$sanitize >/dev/null
  cmake --build "$variant" -j "$jobs"
  if ! ctest --test-dir "$variant" --output-on-failure -j "$jobs" --timeout 600; then
    status=1
  fi
  # On a small disk the normal build makes room for the sanitizer build; only
  # build-asan is used after this (the soak runs its game).
  avail_kb=$(df -Pk . | awk 'NR==2 {print $4}')
  if [ "$variant" = build ] && { [ -n "${CI:-}" ] || [ "${avail_kb:-0}" -lt 12000000 ]; }; then
    echo "== removing build to free the disk for build-asan"
    rm -rf build
  fi
done

# Fuzzing of every data reader and the sanitizer soak of build-asan's game.
tools/scripts/fuzz_ci.sh || status=1

exit $status
