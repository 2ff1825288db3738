#!/usr/bin/env bash
# End-to-end: a save onto a file system that is too full. The real program runs in tmux on a small
# tmpfs whose free space is smaller than the text; F8 must fail with the save-failure message on
# the message row and leave the file byte for byte as it was, with no stray file beside it.
# Needs root (for the mount); otherwise, or when the mount is refused, it is skipped.
# Usage: tests/e2e/full_disk.sh BUILD_DIR     Exit status 0 when passed or skipped.
set -uo pipefail

build=$(cd "${1:?usage: tests/e2e/full_disk.sh BUILD_DIR}" && pwd)
talvek="$build/talvek"
failure_message="File could not be saved"
name="save onto a full disk fails with a message and leaves the file as it was"

skip() { echo "skip  $name ($1)"; exit 0; }
[ -x "$talvek" ] || { echo "FAIL  $name"; echo "      $talvek is not built"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "not root: cannot mount a tmpfs"
command -v tmux >/dev/null || skip "tmux is not installed"

work=$(mktemp -d)
disk="$work/disk"
socket="talvek-full-disk-$$"
mkdir -p "$disk" "$work/config"
mounted=0

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  if [ "$mounted" -eq 1 ]; then
    # The program may take a moment to let go of the directory after the server is gone.
    for _ in 1 2 3 4 5 6 7 8 9 10; do umount "$disk" 2>/dev/null && break; sleep 0.2; done
    mountpoint -q "$disk" && umount -l "$disk"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! mount -t tmpfs -o size=256k,mode=0755 talvek-full-disk "$disk" 2>"$work/mount.err"; then
  skip "the mount was refused: $(head -1 "$work/mount.err")"
fi
mounted=1

# A text of about 64 KB: 1,600 numbered lines of 40 characters with CR LF.
for ((i = 1; i <= 1600; i++)); do
  printf 'line %05d of the text on a full disk ....\r\n' "$i"
done >"$disk/notes.txt"
printf '\x1a' >>"$disk/notes.txt"
cp "$disk/notes.txt" "$work/before.txt"

# Fill the disk, then give back 16 KB: less room than one copy of the text needs.
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
truncate -s -16K "$disk/filler"
sync
free_kb=$(df -k --output=avail "$disk" | tail -1 | tr -d ' ')
listing_before=$(cd "$disk" && ls -A | sort)

fail() {
  echo "FAIL  $name"
  printf '%s\n' "$@" | sed 's/^/      /'
  exit 1
}

wait_for() {
  local limit=$(( $1 * 20 )); shift
  local i
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
screen() { tm capture-pane -p -t full; }
screen_has() { screen | grep -qF -- "$1"; }
message_row_has() { screen | sed -n 25p | grep -qF -- "$1"; }

tm -f /dev/null new-session -d -s full -x 80 -y 25 \
  "cd '$disk' && TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_CONFIG_HOME='$work/config' '$talvek' notes.txt; exec sleep 600"
tm set -s escape-time 10

wait_for 10 screen_has "TOTAL LINES: 1600" || fail "the file did not open" "$(screen)"
# Enter on the empty command field enters the data area on line 1; a typed character changes
# the text; F8 saves.
tm send-keys -t full Enter
sleep 0.3
tm send-keys -t full -l "#"
wait_for 5 screen_has "#" || fail "the typed character did not appear" "$(screen)"
tm send-keys -t full F8

wait_for 10 message_row_has "$failure_message" \
  || fail "no \"$failure_message\" on row 24 after F8 (free space ${free_kb} KB)" "$(screen)"
if ! cmp -s "$disk/notes.txt" "$work/before.txt"; then
  fail "the file on disk changed after the failed save" "$(cmp "$disk/notes.txt" "$work/before.txt" 2>&1)"
fi
listing_after=$(cd "$disk" && ls -A | sort)
[ "$listing_after" = "$listing_before" ] \
  || fail "the failed save left files behind" "before: $listing_before" "after:  $listing_after"
screen_has "#" || fail "the changed text is no longer on the screen after the failed save" "$(screen)"

echo "ok    $name"
exit 0
