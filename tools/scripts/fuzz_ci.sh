#!/usr/bin/env bash
# The fuzzing stage of ./test.sh. Builds build-fuzz (clang 14), replays every
# input kept in tests/fuzz/regressions/<name>/, fuzzes every harness for a
# bounded time, several at once, then runs the sanitizer soak of the game.
# Any crash, sanitizer report, leak, timeout or out-of-memory fails it.
#   VELMORROW_FUZZ_SECONDS  fuzzing time per harness (20)
#   VELMORROW_FUZZ_JOBS     harnesses run at once (the cores, at most 8)
set -uo pipefail
cd "$(dirname "$0")/../.."
. tools/scripts/fuzz_common.sh

seconds=${VELMORROW_FUZZ_SECONDS:-20}
jobs=${VELMORROW_FUZZ_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
build=$VELMORROW_FUZZ_BUILD
status=0
started=$SECONDS

echo "== $build"
if ! velmorrow_build_fuzz; then
  echo "fuzz: the fuzzing build failed"
  exit 1
fi

# Reports from harness inputs that were already found once.
echo "== fuzz regressions"
for name in $(velmorrow_fuzz_harnesses); do
  dir=tests/fuzz/regressions/$name
  [ -d "$dir" ] || continue
  mapfile -t inputs < <(find "$dir" -type f | sort)
  [ ${#inputs[@]} -eq 0 ] && continue
  if ! "$build/tests/fuzz/fuzz_$name" -timeout=5 -rss_limit_mb=2048 "${inputs[@]}" >"$build/regressions-$name.log" 2>&1; then
    echo "fuzz: a regression input of $name fails again:"
    tail -n 40 "$build/regressions-$name.log"
    status=1
  else
    echo "$name: ${#inputs[@]} inputs replayed"
  fi
done

# Each harness from its seeds and regressions into a fresh working corpus.
echo "== fuzzing, ${seconds} s a harness, $jobs at once"
run_harness() {
  local name=$1 seconds=$2 build=$3
  local work=$build/fuzz-run/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds=()
  for d in tests/fuzz/corpus/$name tests/fuzz/regressions/$name; do
    [ -d "$d" ] && seeds+=("$d")
  done
  local dict
  dict=$(velmorrow_fuzz_dict "$name")
  if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -close_fd_mask=2 $dict \
      -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $name found a fault; the input is in $work/artifacts:"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/log" | head -n 10
    tail -n 30 "$work/log"
    touch "$work/failed"
  fi
}
export -f run_harness velmorrow_fuzz_dict
export VELMORROW_FUZZ_BUILD
velmorrow_fuzz_harnesses | xargs -P "$jobs" -I{} bash -c 'run_harness "$@"' _ {} "$seconds" "$build"
if compgen -G "$build/fuzz-run/*/failed" >/dev/null; then
  status=1
fi
echo "fuzz stage: $((SECONDS - started)) s"

tools/scripts/soak.sh || status=1
exit $status
