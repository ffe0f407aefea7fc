# Shared by fuzz_ci.sh and fuzz.sh: the fuzzing build and the harness list.
# Sourced from the repository's top folder.

VELMORROW_FUZZ_BUILD=build-fuzz

# Configures and builds build-fuzz with clang 14: the parsers and the
# harnesses only (no tests, no benchmarks, nothing that draws).
velmorrow_build_fuzz() {
  local jobs=${1:-$(nproc)}
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$VELMORROW_FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORROW_FUZZ=ON >/dev/null || return 1
  cmake --build "$VELMORROW_FUZZ_BUILD" -j "$jobs"
}

# Every harness by name: fuzz_<name>.cpp in tests/fuzz.
velmorrow_fuzz_harnesses() {
  local f
  for f in tests/fuzz/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    echo "${f%.cpp}"
  done
}

# The dictionary option of a harness, empty when its format has none.
velmorrow_fuzz_dict() {
  local dict="$VELMORROW_FUZZ_BUILD/fuzz-dict/$1.dict"
  [ -f "$dict" ] && echo "-dict=$dict"
  return 0
}
