#!/usr/bin/env bash
# The exact-duplicate groups of `orsett -r` equal those of `jdupes -r` on a generated tree.
# Usage: compare_with_jdupes.sh ORSETT TREE_FOLDER
set -euo pipefail
orsett="$1"
tree="$2"
rm -rf "$tree"
mkdir -p "$tree"

python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(15)
def write(relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
folders = ["rec", "rec/2012", "rec/2012/10", "backup", "backup/old", "with space", "深い/フォルダ"]
contents = []
for i in range(600):
    size = rng.choice([1, 2, 10, 100, 4095, 4096, 4097, 5000, 5000, 5000, 70000, 300000])
    contents.append(bytes(rng.getrandbits(8) for _ in range(min(size, 64))) + os.urandom(max(0, size - 64)))
for i in range(900):
    data = rng.choice(contents)
    if rng.random() < 0.2 and len(data) > 10:  # same size, one byte changed somewhere
        at = rng.randrange(len(data))
        data = data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]
    write(f"{rng.choice(folders)}/file {i:04d}.bin", data)
write("rec/empty-a", b"")
write("backup/empty-b", b"")
PY

normalise() {  # groups as sorted lines, each group's paths joined by a tab
  awk 'BEGIN { RS = ""; FS = "\n" } { n = split($0, p, "\n"); line = ""; for (i = 1; i <= n; i++) if (p[i] != "") line = line (line == "" ? "" : "\t") p[i]; print line }' |
    while IFS= read -r group; do printf '%s\n' "$group" | tr '\t' '\n' | LC_ALL=C sort | paste -sd '\t'; done | LC_ALL=C sort
}

ours="$("$orsett" -r "$tree" | sed '/^# incomplete copies$/,$d' | normalise)"
theirs="$(jdupes -q -r "$tree" | normalise)"
groups="$(printf '%s\n' "$ours" | grep -c . || true)"
if [ "$ours" != "$theirs" ]; then
  echo "orsett and jdupes disagree:"
  diff <(printf '%s\n' "$ours") <(printf '%s\n' "$theirs") | head -40
  exit 1
fi
if [ "$groups" -lt 50 ]; then echo "the tree gave only $groups groups"; exit 1; fi
echo "orsett and jdupes agree on $groups groups"
