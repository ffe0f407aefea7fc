# Debian packages the build, the game and the tests need; sourced by run.sh and test.sh.
VELMORROW_PACKAGES="build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libopenal-dev libvorbis-dev libogg-dev libsndfile1-dev \
libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 libstb-dev libsquish-dev nlohmann-json3-dev libtinygltf-dev \
libunwind-dev libdw-dev xvfb xauth xdotool clang-format \
clang-14 libclang-rt-14-dev llvm-14"

# Installs only what is missing, so a machine that has everything pays nothing.
velmorrow_install_packages() {
  local missing=""
  for p in $VELMORROW_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $p"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
