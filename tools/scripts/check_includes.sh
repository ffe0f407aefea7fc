#!/usr/bin/env bash
# Fails when a folder includes a header of a project folder whose library it
# does not declare in its CMakeLists.txt (DEPS, PUBLIC_DEPS, or the
# target_link_libraries of a plain add_library). Test folders get the shared
# test support without naming it. Checks the tree it belongs to, or the one
# given as its argument.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

declare -A folderOf   # library or test program -> folder
declare -A depsOf     # folder -> " dep dep ... "

# The text of every CMake call of the given command, one call a line.
calls() {
  tr '\n' ' ' <"$2" | grep -oE "$1\([^)]*\)" || true
}

while IFS= read -r list; do
  folder=$(dirname "$list")
  folder=${folder#./}
  while IFS= read -r call; do
    [ -n "$call" ] || continue
    body=${call#*(}
    body=${body%)}
    read -r -a words <<<"$body"
    name=${words[0]}
    folderOf[$name]=$folder
    deps=""
    taking=0
    for w in "${words[@]:1}"; do
      case $w in
        DEPS | PUBLIC_DEPS) taking=1 ;;
        EXCLUDE | LABEL) taking=0 ;;
        *) [ $taking = 1 ] && deps+=" $w" ;;
      esac
    done
    depsOf[$folder]+="$deps "
  done < <(calls 'velmorrow_(library|test_folder)' "$list")
  while IFS= read -r call; do
    [ -n "$call" ] || continue
    body=${call#*(}
    read -r -a words <<<"${body%)}"
    folderOf[${words[0]}]=$folder
    while IFS= read -r link; do
      body=${link#*(}
      read -r -a lw <<<"${body%)}"
      [ "${lw[0]}" = "${words[0]}" ] || continue
      depsOf[$folder]+=" ${lw[*]:1} "
    done < <(calls 'target_link_libraries' "$list")
  done < <(calls 'add_library' "$list")
done < <(find . -name CMakeLists.txt -not -path './build*' -not -path './.git/*' | sort)

# The folder that owns an included path: the longest folder that holds it.
owner() {
  local best="" f
  for f in "${folderOf[@]}"; do
    if [[ $1 == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  # A test folder without a program of its own still owns its headers.
  if [ -z "$best" ] && [[ $1 == tests/*/* ]]; then best=$(cut -d/ -f1-2 <<<"$1"); fi
  echo "$best"
}
libraryIn() {
  local lib
  for lib in "${!folderOf[@]}"; do
    if [ "${folderOf[$lib]}" = "$1" ]; then echo "$lib"; fi
  done
}

status=0
declare -A ownerCache librariesCache
# Every source belongs to the nearest folder that declares a library or a test program.
while IFS=: read -r file _ included; do
  file=${file#./}
  [[ $included =~ \"([^\"]+)\" ]] || continue
  target=${BASH_REMATCH[1]}
  [[ $target == */* ]] || continue
  if [ -z "${ownerCache[$file]+x}" ]; then ownerCache[$file]=$(owner "$file"); fi
  folder=${ownerCache[$file]}
  [ -n "$folder" ] || continue
  if [ -z "${ownerCache[$target]+x}" ]; then ownerCache[$target]=$(owner "$target"); fi
  other=${ownerCache[$target]}
  [ -n "$other" ] && [ "$other" != "$folder" ] || continue
  declared=" ${depsOf[$folder]:-} "
  [[ $folder == tests/* ]] && declared+=" test_support "
  if [ -z "${librariesCache[$other]+x}" ]; then librariesCache[$other]=$(libraryIn "$other"); fi
  ok=0
  for lib in ${librariesCache[$other]}; do
    [[ $declared == *" $lib "* ]] && ok=1
  done
  if [ $ok = 0 ]; then
    echo "$file includes $target: $folder does not declare ${other}'s library" >&2
    status=1
  fi
# The fuzzing build compiles the parsers' sources into its harnesses itself
# (tests/fuzz/CMakeLists.txt lists them), so it links no library to declare.
done < <(find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -not -path './.git/*' \
           -not -path './tests/fuzz/*' -print0 |
           xargs -0 -r grep -HnE '^\s*#\s*include\s+"' /dev/null)
[ $status = 0 ] && echo "includes: every folder declares what it includes"
exit $status
