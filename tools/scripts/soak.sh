#!/usr/bin/env bash
# The sanitizer soak: the AddressSanitizer build of the game runs headless in
# attract mode for 3,000 frames, loses its device at frame 1,000 and is
# closed by the event script at the end. It must exit with 0, with leak
# detection on, and write no sanitizer line to standard error.
#   VELMORROW_SOAK_FRAMES  frames before the scripted close (3000)
set -uo pipefail
cd "$(dirname "$0")/../.."

frames=${VELMORROW_SOAK_FRAMES:-3000}
loss=$((frames / 3))
program=build-asan/game/velmorrow
echo "== soak: $frames frames, device lost at frame $loss"
if [ ! -x "$program" ]; then
  echo "soak: $program is missing (the build-asan build makes it)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The close opens the exit screen; the Escape after it ends the program.
printf '# attract mode until the user closes the window\n%s close\n%s key Escape down\n' "$frames" "$((frames + 1))" >"$work/events.txt"
started=$SECONDS
# Without EditorModeStart the game starts in attract mode.
env XDG_DOCUMENTS_DIR="$work" VELMORROW_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  LP_NUM_THREADS=2 VELMORROW_EVENTS="$work/events.txt" VELMORROW_DEVICE_LOSS="$loss" \
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:intercept_tls_get_addr=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  timeout 900 "$program" Window=1 Width=640 Height=480 >"$work/stdout" 2>"$work/stderr"
code=$?
elapsed=$((SECONDS - started))

status=0
if [ $code -ne 0 ]; then
  echo "soak: the game exited with $code"
  status=1
fi
if grep -Eq 'Sanitizer|runtime error:|SUMMARY: ' "$work/stderr"; then
  echo "soak: sanitizer report on standard error:"
  status=1
fi
log="$work/Velmorrow/system0.txt"
if [ $status -ne 0 ]; then
  tail -n 60 "$work/stderr"
  [ -f "$log" ] && tail -n 20 "$log"
elif [ -f "$log" ] && ! grep -q 'device already exists' "$log"; then
  echo "soak: the device was never lost and reset"
  status=1
fi
echo "soak: ${elapsed} s, exit code $code"
exit $status
