#!/usr/bin/env bash
# The fuzzing stage of ./test.sh. Builds build-fuzz (clang 14), replays every
# input kept in tests/fuzz/regressions/<name>/, fuzzes every harness for a
# fixed number of runs from a fixed seed, several at once, then runs the
# sanitizer soak of the game. Any crash, sanitizer report, leak, timeout or
# out-of-memory fails it. The same commit gives the same verdict each time:
# the runs are counted, not timed (tools/scripts/fuzz_runs.txt), the working
# corpus is not re-read on a clock, the address layout is fixed and each
# harness's files lie in the same folder each run.
# tools/scripts/fuzz.sh is the open-ended search.
#   VELMORROW_FUZZ_SEED     the seed of every harness (1)
#   VELMORROW_FUZZ_JOBS     harnesses run at once (the cores, at most 8)
set -uo pipefail
cd "$(dirname "$0")/../.."
. tools/scripts/fuzz_common.sh

seed=${VELMORROW_FUZZ_SEED:-1}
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
echo "== fuzzing, a fixed number of runs a harness from seed $seed, $jobs at once"
# Pointers the harnesses compare reach the mutator's dictionary; without
# address randomisation they are the same each run.
norandom=()
setarch "$(uname -m)" -R true 2>/dev/null && norandom=(setarch "$(uname -m)" -R)
run_harness() {
  local name=$1 seed=$2 build=$3
  shift 3
  local work=$build/fuzz-run/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds=()
  for d in tests/fuzz/corpus/$name tests/fuzz/regressions/$name; do
    [ -d "$d" ] && seeds+=("$d")
  done
  # Harnesses not in the table make 10000 runs.
  local runs
  runs=$(awk -v n="$name" '$1 == n { print $2 }' tools/scripts/fuzz_runs.txt)
  runs=${runs:-10000}
  local dict files
  dict=$(velmorrow_fuzz_dict "$name")
  # The same folder each run of this checkout: the file system hashes the
  # names, and other names would order its tables otherwise.
  files=$PWD/$work/files
  mkdir -p "$files"
  if VELMORROW_FUZZ_FOLDER=$files "$@" "$build/tests/fuzz/fuzz_$name" -seed="$seed" -runs="$runs" -reload=0 \
      -timeout=5 -rss_limit_mb=2048 -close_fd_mask=2 $dict -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
      "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1; then
    echo "$name: $runs runs, no finding"
  else
    echo "fuzz: $name found a fault; the input is in $work/artifacts:"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/log" | head -n 10
    tail -n 30 "$work/log"
    touch "$work/failed"
  fi
  rm -rf "$files"
}
export -f run_harness velmorrow_fuzz_dict
export VELMORROW_FUZZ_BUILD
velmorrow_fuzz_harnesses | xargs -P "$jobs" -I{} bash -c 'run_harness "$@"' _ {} "$seed" "$build" "${norandom[@]}"
if compgen -G "$build/fuzz-run/*/failed" >/dev/null; then
  status=1
fi
echo "fuzz stage: $((SECONDS - started)) s"

tools/scripts/soak.sh || status=1
exit $status
