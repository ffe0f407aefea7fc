#!/usr/bin/env bash
# The play-through by hand: the built game replays first.events in a fresh
# user folder, then second.events in the same folder, with run.env's seed,
# frame step and window words. Everything stays under build/playthrough/:
#   user/                 the user folder (saves, game.cfg, the last log)
#   run1/, run2/          per run: <nn>-<step>.png, the frame each step's
#                         script leaves on screen (the frame before the next
#                         step's first event; the last step's, the frame
#                         before the script's last), trace.txt (the message
#                         trace), system0.txt (the run's log), stdout.txt,
#                         stderr.txt
# Exits non-zero when a run does not exit with 0, runs past its script or
# misses a capture; the second run is left out when the first fails.
#   VELMORROW_BUILD_DIR        the build folder (build)
#   VELMORROW_PLAYTHROUGH_DIR  the scripts' folder (tests/smoke/playthrough)
#   LP_NUM_THREADS             rasteriser threads (8)
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

build=${VELMORROW_BUILD_DIR:-build}
scripts=${VELMORROW_PLAYTHROUGH_DIR:-tests/smoke/playthrough}
program=$build/game/velmorrow
for file in "$program" "$scripts/run.env" "$scripts/first.events" "$scripts/second.events"; do
  if [ ! -e "$file" ]; then
    echo "playthrough: $file is missing" >&2
    exit 1
  fi
done
scripts=$(cd "$scripts" && pwd)

out=$build/playthrough
rm -rf "$out"
mkdir -p "$out/user"
out=$(cd "$out" && pwd)

# run.env's variables go to the game; ARGS holds its command-line words.
ARGS=""
set -a
# shellcheck disable=SC1091
. "$scripts/run.env"
set +a
export -n ARGS
read -r -a words <<<"$ARGS"

# "<frame>:<file>,..." for every step of an events script: a step is the
# lines under its "# step: <name>" comment.
captures() {
  awk -v dir="$2" '
    /^#[[:space:]]*step:/ { sub(/^#[[:space:]]*step:[[:space:]]*/, ""); name[++n] = $0; next }
    /^[[:space:]]*[0-9]+/ { f = $1 + 0; if (n && !(n in first)) first[n] = f; if (f > last) last = f }
    END {
      for (i = 1; i <= n; i++) {
        at = last - 1
        for (j = i + 1; j <= n; j++) if (j in first) { at = first[j] - 1; break }
        if (at < 1) at = 1
        gsub(/[^A-Za-z0-9_.-]+/, "_", name[i])
        printf "%s%d:%s/%02d-%s.png", (i > 1 ? "," : ""), at, dir, i, name[i]
      }
    }' "$1"
}

status=0
for run in 1 2; do
  events=$scripts/first.events
  [ $run -eq 2 ] && events=$scripts/second.events
  dir=$out/run$run
  mkdir -p "$dir"
  last=$(awk '/^[[:space:]]*[0-9]+/ { if ($1 + 0 > m) m = $1 + 0 } END { print m + 0 }' "$events")
  shots=$(captures "$events" "$dir")
  echo "== run $run: $(basename "$events"), $last frames"
  started=$SECONDS
  # A run that goes astray is stopped well after its script's end.
  env XDG_DOCUMENTS_DIR="$out/user" VELMORROW_EVENTS="$events" VELMORROW_CAPTURE="$shots" \
    VELMORROW_MESSAGE_TRACE="$dir/trace.txt" VELMORROW_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen \
    ALSOFT_DRIVERS=null LP_NUM_THREADS="${LP_NUM_THREADS:-8}" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}" \
    timeout -k 10 $((60 + (last + 600) / 5)) "$program" "${words[@]}" >"$dir/stdout.txt" 2>"$dir/stderr.txt"
  code=$?
  cp "$out/user/Velmorrow/system0.txt" "$dir/system0.txt" 2>/dev/null
  echo "run $run: exit code $code, $((SECONDS - started)) s"
  if [ $code -eq 124 ]; then
    echo "run $run: stopped, still running past the script's end" >&2
    status=1
  elif [ $code -ne 0 ]; then
    echo "run $run: the game exited with $code; the end of its standard error:" >&2
    tail -n 20 "$dir/stderr.txt" >&2
    status=1
  fi
  IFS=, read -r -a items <<<"$shots"
  for item in "${items[@]}"; do
    if [ ! -f "${item#*:}" ]; then
      echo "run $run: frame ${item%%:*} was never drawn (${item#*:})" >&2
      status=1
    fi
  done
  grep -i 'error' "$dir/system0.txt" 2>/dev/null | sed "s/^/run $run log: /" >&2
  # The second run loads what the first saved.
  [ $status -ne 0 ] && break
done
echo "captures, traces and logs: $out/run1 and $out/run2; the user folder: $out/user"
exit $status
