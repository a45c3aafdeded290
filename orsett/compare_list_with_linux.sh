#!/usr/bin/env bash
# `Orsett.exe --list FOLDER 1` under Wine reports what `orsett -r FOLDER` reports on Linux.
# Usage: compare_list_with_linux.sh ORSETT_EXE LINUX_ORSETT SCRATCH_FOLDER (Wine's environment set)
set -euo pipefail
exe="$1"
linux="$2"
tree="$3/tree"
if [ ! -x "$linux" ]; then echo "the Linux program $linux is not built (scripts/test builds it first)"; exit 1; fi
rm -rf "$3" && mkdir -p "$tree"

python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(10)
def write(relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
# Names Japanese Windows can hold exactly: "ソ" and "表" end in the byte 0x5C in Shift-JIS.
folders = ["録画", "録画/ソ", "表 示", "backup", "backup/old copy"]
blobs = [os.urandom(rng.choice([3, 100, 5000, 70000])) for _ in range(40)]
for i in range(160):
    data = rng.choice(blobs)
    if rng.random() < 0.15:
        data = data[: rng.randrange(1, len(data))]  # an interrupted copy
    write(f"{rng.choice(folders)}/ファイル {i:03d}.flv", data)
write("録画/空.flv", b"")
# Files that share their first 70 bytes, each of its own size below a block, some the start of
# another: the shape that once made the search for incomplete copies run out of memory.
shared = b"<?xml version='1.0' encoding='UTF-8'?>\n<records generator='recorder'>\n"[:70]
logs = [shared + os.urandom(rng.randrange(1, 4026)) for _ in range(3000)]
for i, data in enumerate(logs):
    if i % 10 == 0:
        data = rng.choice(logs)[: rng.randrange(71, 4096)]
    write(f"logs/{i % 20:02d}/log {i:04d}.xml", data)
# Hard links count once; links to a folder and to a file are not followed on either side.
write("録画/linked.flv", blobs[0])
os.link(os.path.join(root, "録画/linked.flv"), os.path.join(root, "backup/hard link.flv"))
os.symlink(os.path.join(root, "録画"), os.path.join(root, "backup/link to folder"))
os.symlink(os.path.join(root, "録画/linked.flv"), os.path.join(root, "backup/link to file.flv"))
PY

winroot="$(winepath -w "$tree")"
"$linux" -r "$tree" > "$3/linux.txt"
wine "$exe" --list "$winroot" 1 > "$3/wine-sjis.txt"
iconv -f CP932 -t UTF-8 "$3/wine-sjis.txt" > "$3/wine.txt"

# The same report up to the form of its paths and the byte order of Japanese names.
python3 - "$3/linux.txt" "$3/wine.txt" "$tree" "$winroot" <<'PY'
import sys
def parse(path, prefix, separator):
    text = open(path, encoding="utf-8").read()
    def linux_path(p):
        assert p.startswith(prefix), p
        return p[len(prefix):].replace(separator, "/")
    groups_part, _, copies_part = text.partition("# incomplete copies\n")
    groups = sorted(tuple(sorted(linux_path(p) for p in block.split("\n") if p))
                    for block in groups_part.split("\n\n") if block.strip())
    copies = sorted(tuple(linux_path(p) for p in line.split("\t")) for line in copies_part.split("\n") if line)
    return groups, copies
linux = parse(sys.argv[1], sys.argv[3], "/")
wine = parse(sys.argv[2], sys.argv[4], "\\")
if linux != wine:
    print("Orsett.exe --list and orsett -r disagree")
    print("linux:", linux)
    print("wine: ", wine)
    sys.exit(1)
shared_copies = sum(1 for copy in linux[1] if copy[0].startswith("/logs/"))
if len(linux[0]) < 10 or len(linux[1]) < 5 or shared_copies < 100:
    print("the tree gave too few groups or copies:", len(linux[0]), len(linux[1]), shared_copies)
    sys.exit(1)
print(f"Orsett.exe --list and orsett -r agree: {len(linux[0])} groups, {len(linux[1])} incomplete copies")
PY
