#!/usr/bin/env bash
# Fails when a C++ source or header differs from what clang-format makes of
# it with the committed .clang-format; names each such file. With --fix it
# formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/../.."
formatter=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed" >&2
  exit 1
fi
mapfile -t files < <(find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -not -path './.git/*' | sort)
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! "$formatter" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: ${f#./}" >&2
    status=1
  fi
done
[ $status = 0 ] && echo "format: every source is formatted"
exit $status
