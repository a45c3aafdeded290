#!/bin/sh
# A recycle bin that cannot take a file: Wine's desktop trash on a small file system of its own.
#   full_bin.sh mount DIR RESULT   mounts a 256 KiB tmpfs on DIR holding Trash/files, Trash/info
#                                  and 200 KB of filler; RESULT gets "mounted" or why not
#   full_bin.sh fill DIR           fills what room is left, down to the last block
#   full_bin.sh unfill DIR         gives that room back
#   full_bin.sh unmount DIR        unmounts DIR and removes it
set -u
dir="$2"
case "$1" in
mount)
  result="$3"
  mountpoint -q "$dir" 2>/dev/null && umount "$dir"
  mkdir -p "$dir"
  if ! why="$(mount -t tmpfs -o size=256k tmpfs "$dir" 2>&1)"; then
    echo "mount -t tmpfs failed: $why" >"$result"
    exit 0
  fi
  mkdir -p "$dir/Trash/files" "$dir/Trash/info"
  head -c 204800 /dev/urandom >"$dir/filler"
  echo mounted >"$result"
  ;;
fill)
  dd if=/dev/zero of="$dir/filler-rest" bs=4096 2>/dev/null
  : >"$dir/filler-last-inode" 2>/dev/null
  ;;
unfill)
  rm -f "$dir/filler-rest" "$dir/filler-last-inode"
  ;;
unmount)
  mountpoint -q "$dir" 2>/dev/null && umount "$dir"
  rmdir "$dir" 2>/dev/null
  ;;
esac
exit 0
