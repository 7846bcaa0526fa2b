# shellcheck shell=bash
# The Debian 12 packages Paxtrel needs, in one place; sourced by run.sh, test.sh and package.sh.
#   build_packages   building the programs (run.sh)
#   test_packages    building and running every test, the fuzz targets, the desktop's tests on a
#                    virtual display and the Debian package with its checks (test.sh)
# install_missing PACKAGE... installs those that are not installed yet, with apt-get, through
# sudo when not run as root, without questions.

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libglib2.0-dev
  fonts-dejavu-core)

# shellcheck disable=SC2034 # used by the scripts that source this file
test_packages=("${build_packages[@]}" ccache libgtest-dev googletest libbenchmark-dev python3
  clang libclang-rt-14-dev libxxhash-dev xvfb xauth openbox libsm-dev xdotool x11-apps
  x11-utils netpbm desktop-file-utils tzdata dpkg-dev fakeroot lintian man-db dbus-daemon)

install_missing() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
}
