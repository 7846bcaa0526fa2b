#!/usr/bin/env bash
# Sets itself up on a fresh Debian 12 (installs the packages it lacks with apt-get, through sudo
# when not run as root, without questions), then builds and runs every test suite twice: a normal
# build (benchmarks included, so they keep compiling) and a build with the address and
# undefined-behaviour sanitizers. The normal build then becomes the Debian package, which is
# checked (file list, lintian, unpacked and started). Then, where clang with its libFuzzer is
# installed, runs each fuzz target for a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/dependencies.sh
source scripts/dependencies.sh
install_missing "${test_packages[@]}"
jobs="${PAXTREL_JOBS:-$(nproc)}"

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tests -j "$jobs"
ctest --test-dir build-tests --output-on-failure -j "$jobs"
scripts/package.sh build-package build-tests
scripts/check_package.sh build-package/paxtrel_*_amd64.deb

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAXTREL_SANITIZE=ON \
  -DPAXTREL_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

fuzz_probe="$(mktemp -d)"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$fuzz_probe/probe.cc"
if command -v clang++ >/dev/null &&
  clang++ -fsanitize=fuzzer "$fuzz_probe/probe.cc" -o "$fuzz_probe/probe" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPAXTREL_FUZZ=ON
  cmake --build build-fuzz -j "$jobs"
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
else
  echo "fuzz targets skipped: clang++ with libFuzzer (packages clang, libclang-rt-14-dev) is missing"
fi
rm -rf "$fuzz_probe"
