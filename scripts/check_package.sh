#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh without installing it on this machine: its
# file list, lintian, that apt-get could install it here (simulated), and then, unpacked into a
# throw-away root, that `paxtrel --version` answers, the man page renders, the bash completion
# completes, and the menu entry's command makes a user's program folder and starts the desktop
# program (offscreen), which is then ended. Nothing outside a temporary folder is touched.
#
#   scripts/check_package.sh build-package/paxtrel_VERSION_amd64.deb
set -euo pipefail
deb="$(realpath "$1")"
cd "$(dirname "$0")/.."
version="$(sed -n 's/^project(paxtrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
fail() {
  echo "check_package: $*" >&2
  exit 1
}

# The files, and nothing a package must not carry (maintainer scripts that could touch the
# users' data on removal, files outside /usr).
expected="./usr/bin/paxtrel -> ../lib/paxtrel/paxtrel
./usr/lib/paxtrel/PXL010
./usr/lib/paxtrel/PXL010.cnt
./usr/lib/paxtrel/PXL010.hlp
./usr/lib/paxtrel/PXL_remind
./usr/lib/paxtrel/paxtrel
./usr/lib/paxtrel/paxtrel.png
./usr/lib/paxtrel/uninst010
./usr/share/applications/paxtrel.desktop
./usr/share/bash-completion/completions/paxtrel
./usr/share/doc/paxtrel/changelog.gz
./usr/share/doc/paxtrel/copyright
./usr/share/icons/hicolor/256x256/apps/paxtrel.png
./usr/share/man/man1/paxtrel.1.gz"
files="$(dpkg-deb -c "$deb" | grep -v '/$' | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
  sort)"
[ "$files" = "$expected" ] || fail "unexpected file list:
$(diff <(echo "$expected") <(echo "$files"))"
control_files="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sort | tr '\n' ' ')"
[ "$control_files" = "./control ./md5sums " ] || fail "unexpected control files: $control_files"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the version is not $version"

# No error and no warning. What lintian may still say for information: a package made from a
# build of the tests (BUILD_FOLDER of package.sh) lacks the bind-now and fortify hardening flags
# that package.sh gives its own build.
lintian --fail-on error,warning --allow-root --tag-display-limit 0 "$deb" ||
  fail "lintian found problems"

# Every dependency can be met here (a simulation: nothing is installed).
apt-get install -s "$deb" >/dev/null || fail "apt-get cannot install $deb"

work="$(mktemp -d)"
started=""
cleanup() {
  [ -n "$started" ] && kill "$started" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
root="$work/root"
dpkg -x "$deb" "$root"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 0700 "$work/runtime"
run() {
  env -i HOME="$home" USER=ann PATH="$root/usr/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen "$@"
}

[ "$(run paxtrel --version)" = "paxtrel $version" ] || fail "paxtrel --version"
man -l "$root/usr/share/man/man1/paxtrel.1.gz" 2>&1 | grep -q "EXIT STATUS" || fail "man page"
completed="$(run bash -c "source '$root/usr/share/bash-completion/completions/paxtrel'
  COMP_WORDS=(paxtrel sett); COMP_CWORD=1; _paxtrel; echo \"\${COMPREPLY[*]}\"")"
[ "$completed" = "settings" ] || fail "bash completion gave \"$completed\""

# The menu entry's command: the user's program folder is made, then the desktop program starts
# and waits at the first-run set-up.
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/paxtrel.desktop")"
[ "$exec_line" = "paxtrel start" ] || fail "the menu entry runs \"$exec_line\""
run paxtrel start >"$work/start.log" 2>&1 || fail "paxtrel start: $(cat "$work/start.log")"
folder="$home/.local/share/paxtrel"
if [ ! -x "$folder/PXL010" ] || [ ! -x "$folder/paxtrel" ]; then
  fail "no program folder in $folder"
fi
for _ in $(seq 1 50); do
  for exe in /proc/[0-9]*/exe; do
    if [ "$(readlink "$exe" 2>/dev/null)" = "$folder/PXL010" ]; then
      started="$(basename "$(dirname "$exe")")"
    fi
  done
  [ -n "$started" ] && break
  sleep 0.1
done
[ -n "$started" ] || fail "the desktop program did not start"
sleep 2
kill -0 "$started" 2>/dev/null || fail "the desktop program ended at once"
kill "$started"
started=""
[ "$(run paxtrel settings | sed -n 's/^computerId=//p')" = "0" ] || fail "settings of the new user"
echo "check_package: $deb is fine"
