#!/usr/bin/env bash
# Long local fuzzing: tools/scripts/fuzz.sh [--merge] [name|all] [minutes]
# Runs one harness (or each in turn) for the given minutes (10 by default)
# with -fork over half the cores, into the uncommitted working corpus
# build-fuzz/fuzz-long/<name>/corpus, seeded from the committed corpus and
# regressions. With --merge the new inputs that add coverage are merged back
# into tests/fuzz/corpus/<name>/ for committing. A finding stops the run; its
# input is in build-fuzz/fuzz-long/<name>/artifacts/.
set -uo pipefail
cd "$(dirname "$0")/../.."
. tools/scripts/fuzz_common.sh

merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
which=${1:-all}
minutes=${2:-10}
if ! [[ $minutes =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: $0 [--merge] [name|all] [minutes, at least 1]"
  exit 2
fi
forks=${VELMORROW_FUZZ_FORKS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

velmorrow_build_fuzz || exit 1
build=$VELMORROW_FUZZ_BUILD
if [ "$which" = all ]; then
  names=$(velmorrow_fuzz_harnesses)
else
  names=$which
  if [ ! -x "$build/tests/fuzz/fuzz_$which" ]; then
    echo "no harness named $which; there are: $(velmorrow_fuzz_harnesses | tr '\n' ' ')"
    exit 2
  fi
fi

status=0
for name in $names; do
  work=$build/fuzz-long/$name
  mkdir -p "$work/corpus" "$work/artifacts" tests/fuzz/corpus/"$name"
  seeds=(tests/fuzz/corpus/"$name")
  [ -d tests/fuzz/regressions/"$name" ] && seeds+=(tests/fuzz/regressions/"$name")
  echo "== $name: $minutes min, $forks processes"
  # shellcheck disable=SC2046
  "$build/tests/fuzz/fuzz_$name" -fork="$forks" -max_total_time=$((minutes * 60)) -timeout=5 \
    -rss_limit_mb=2048 -close_fd_mask=2 $(velmorrow_fuzz_dict "$name") -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "${seeds[@]}" 2>&1 | tee "$work/log" |
    grep --line-buffered -E '^#[0-9]+: |ERROR|SUMMARY|Test unit written'
  if [ "${PIPESTATUS[0]}" -ne 0 ] || grep -qE 'ERROR: |SUMMARY: |Test unit written|runtime error:' "$work/log"; then
    echo "$name: finding kept in $work/artifacts/"
    status=1
  fi
  if [ $merge -eq 1 ]; then
    "$build/tests/fuzz/fuzz_$name" -merge=1 $(velmorrow_fuzz_dict "$name") tests/fuzz/corpus/"$name" \
      "$work/corpus" >"$work/merge.log" 2>&1 && echo "$name: merged into tests/fuzz/corpus/$name"
  fi
done
exit $status
