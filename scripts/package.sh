#!/usr/bin/env bash
# Builds the Debian package paxtrel_VERSION_amd64.deb into OUTPUT_FOLDER (default
# build-package): the programs in /usr/lib/paxtrel with /usr/bin/paxtrel linking to the terminal
# edition, the menu entry, the icon in the hicolor theme, the man page and the bash completion.
#
#   scripts/package.sh [OUTPUT_FOLDER [BUILD_FOLDER]]
#
# With BUILD_FOLDER (a configured and built tree, such as build-tests) the programs are taken
# from there; otherwise a Release build is made in OUTPUT_FOLDER/build. Installs dpkg-dev (for
# dpkg-shlibdeps) and the build's packages when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/dependencies.sh
source scripts/dependencies.sh
install_missing "${build_packages[@]}" dpkg-dev

out="${1:-build-package}"
build="${2:-}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ -z "$build" ]; then
  build="$out/build"
  # Debian's hardening flags, all of them.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAXTREL_TESTS=OFF \
    -DPAXTREL_BENCH=OFF
  cmake --build "$build" -j "${PAXTREL_JOBS:-$(nproc)}"
fi

version="$(sed -n 's/^project(paxtrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
stage="$out/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
# Files and folders as a package carries them, whatever the umask of the build.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage/usr/share" -type f -exec chmod 0644 {} +

gzip -9n "$stage/usr/share/man/man1/paxtrel.1"
doc="$stage/usr/share/doc/paxtrel"
mkdir -p "$doc"
install -m 0644 packaging/copyright "$doc/copyright"
changed="$(git log -1 --format=%aD 2>/dev/null || date -R)"
{
  echo "paxtrel ($version) unstable; urgency=medium"
  echo
  echo "  * Paxtrel $version, built from its source tree."
  echo
  echo " -- The Paxtrel developers <paxtrel@example.com>  $changed"
} | gzip -9n >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

# The libraries the programs link, as Debian names their packages.
shlibs="$(mktemp -d)"
trap 'rm -rf "$shlibs"' EXIT
mkdir -p "$shlibs/debian"
printf 'Source: paxtrel\n\nPackage: paxtrel\nArchitecture: any\n' >"$shlibs/debian/control"
programs=()
for program in "$stage"/usr/lib/paxtrel/*; do
  if file -b "$program" 2>/dev/null | grep -q ELF || head -c4 "$program" | grep -q ELF; then
    programs+=("$program")
    # The compiler's version notes are of no use in a package.
    strip --remove-section=.comment "$program"
  fi
done
depends="$(cd "$shlibs" && dpkg-shlibdeps -O "${programs[@]/#/-e}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$stage/DEBIAN"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: paxtrel
Version: $version
Architecture: $arch
Maintainer: The Paxtrel developers <paxtrel@example.com>
Installed-Size: $size
Depends: $depends
Recommends: fonts-dejavu-core
Section: utils
Priority: optional
Homepage: https://www.example.com/paxtrel/
Description: keep the files of a few computers identical without a network
 Paxtrel sends the changes of each computer of a Work Group onto removable
 Transfer Disks (USB sticks, memory cards); the other computers receive them
 from there.
 .
 This package holds the desktop program (started from the menu, it sets up
 the user's own program folder in ~/.local/share/paxtrel on its first start)
 and the terminal edition paxtrel for scripts and machines without a
 desktop. Every user's data stays when the package is removed.
CONTROL
(cd "$stage" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' |
  xargs md5sum >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/paxtrel_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
