#!/usr/bin/env bash
# The first Send of a big tree with the review list on, as a new installation has it: the list of
# every file is loaded for the user to look over before anything is copied. The terminal edition
# prints the list and asks; this answers yes. Prints the Send's wall and processor time and its
# peak resident memory (goal: at most 64 MB at a million files).
#
#   bench/review_bench.sh [--tree DIR] [--paxtrel BINARY] [--work DIR]
#
# The tree defaults to the cached /var/tmp/paxtrel-scale/tree-1000000 that bench/scale.sh makes;
# it is only read. The Transfer Disk is a tmpfs mounted in the work folder (default
# /var/tmp/paxtrel-review-bench), so run as root.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tree=/var/tmp/paxtrel-scale/tree-1000000
paxtrel="$here/../build-tests/paxtrel"
work=/var/tmp/paxtrel-review-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --tree) tree="$2" ;;
    --paxtrel) paxtrel="$2" ;;
    --work) work="$2" ;;
    *)
      echo "usage: review_bench.sh [--tree DIR] [--paxtrel BINARY] [--work DIR]" >&2
      exit 2
      ;;
  esac
  shift 2
done
[ -d "$tree" ] || { echo "no tree at $tree: run bench/scale.sh once, or give --tree" >&2; exit 2; }
[ -x "$paxtrel" ] || { echo "no paxtrel at $paxtrel: build it, or give --paxtrel" >&2; exit 2; }
paxtrel="$(realpath "$paxtrel")"

stick="$work/stick"
cleanup() { if mountpoint -q "$stick"; then umount "$stick"; fi; }
trap cleanup EXIT
cleanup
rm -rf "$work"
mkdir -p "$work/home" "$work/empty" "$stick"
files=$(find "$tree" -type f | wc -l)
mount -t tmpfs -o "size=$((files * 8 / 1000 + 512))M,nr_inodes=$((files * 3))" none "$stick"

as_user() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local" \
    "$@"
}
log="$work/log"
{
  as_user "$paxtrel" install --program-folder "$work/home/program"
  as_user "$paxtrel" drives set A R "$stick"
  as_user "$paxtrel" drives set C F "$work/empty"
  as_user "$paxtrel" settings set sourceDrives C
  as_user "$paxtrel" settings set transferDrive A
  printf '\n' | as_user "$paxtrel" workgroup size 2 || true
  as_user "$paxtrel" workgroup join
  # The database of an empty drive, so that the Send sends the whole tree.
  as_user "$paxtrel" scan
  as_user "$paxtrel" drives set C F "$tree"
} >>"$log" 2>&1
find "$tree" -type f -exec cat {} + >/dev/null

start=$(date +%s.%N)
# `yes` ends by a broken pipe when the Send is done; the Send's own status is what counts.
(yes || true) | as_user /usr/bin/time -f '%U %S %M' -o "$work/time" "$paxtrel" send \
  >"$work/list" 2>>"$log" || { echo "the Send failed (see $log)" >&2; exit 1; }
end=$(date +%s.%N)
read -r user sys kib < <(tail -n 1 "$work/time")
rows=$(grep -c . "$work/list" || true)
printf 'first Send of %d files, list reviewed (%d lines printed): %.1f s, cpu %.1f s, peak %.1f MB (goal 64)\n' \
  "$files" "$rows" "$(echo "$end - $start" | bc)" "$(echo "$user + $sys" | bc)" \
  "$(echo "$kib / 1024" | bc -l)"
