#!/usr/bin/env bash
# `Orsett.exe --list FOLDER 1 --media` under Wine reports what `orsett -r --media FOLDER` reports on
# Linux, on the media fixtures in Japanese-named folders beside an exact twin; and both find the
# recording's copies the fixtures' table expects.
# Usage: compare_media_list_with_linux.sh ORSETT_EXE LINUX_ORSETT FIXTURES SCRATCH (Wine's environment set)
set -euo pipefail
exe="$1"
linux="$2"
fixtures="$3"
tree="$4/tree"
if [ ! -x "$linux" ]; then echo "the Linux program $linux is not built (scripts/test builds it first)"; exit 1; fi
rm -rf "$4" && mkdir -p "$tree/録画" "$tree/直したもの/ソ" "$tree/表 示"
cp "$fixtures"/rec.flv "$fixtures"/reencoded.flv "$fixtures"/damaged.flv "$tree/録画/"
cp "$fixtures"/rec_yamdi.flv "$fixtures"/rec_flvmeta.flv "$fixtures"/rec_pellam.flv "$tree/直したもの/ソ/"
cp "$fixtures"/rec_cue_point.flv "$fixtures"/one_audio_frame_changed.flv "$fixtures"/first_half.flv "$tree/表 示/"
cp "$fixtures"/rec_yamdi.flv "$tree/録画/rec_yamdi のコピー.flv"
printf 'not a recording' > "$tree/録画/メモ.flv"

winroot="$(winepath -w "$tree")"
"$linux" -r --media "$tree" > "$4/linux.txt"
wine "$exe" --list "$winroot" 1 --media > "$4/wine-sjis.txt"
iconv -f CP932 -t UTF-8 "$4/wine-sjis.txt" > "$4/wine.txt"

python3 - "$4/linux.txt" "$4/wine.txt" "$tree" "$winroot" <<'PY'
import sys
def parse(path, prefix, separator):
    text = open(path, encoding="utf-8").read()
    def linux_path(p):
        assert p.startswith(prefix), p
        return p[len(prefix):].replace(separator, "/")
    def blocks(part):
        return sorted(tuple(sorted(tuple([linux_path(line.split("\t")[0])] + line.split("\t")[1:])
                                   for line in block.split("\n") if line))
                      for block in part.split("\n\n") if block.strip())
    rest, _, copies_part = text.partition("# incomplete copies\n")
    exact_part, _, media_part = rest.partition("# same recording, other metadata\n")
    copies = sorted(tuple(linux_path(p) for p in line.split("\t")) for line in copies_part.split("\n") if line)
    return blocks(exact_part), blocks(media_part), copies
linux = parse(sys.argv[1], sys.argv[3], "/")
wine = parse(sys.argv[2], sys.argv[4], "\\")
if linux != wine:
    print("Orsett.exe --list --media and orsett -r --media disagree")
    print("linux:", linux)
    print("wine: ", wine)
    sys.exit(1)
exact, media, copies = linux
expected_exact = [(("/直したもの/ソ/rec_yamdi.flv",), ("/録画/rec_yamdi のコピー.flv",))]
# The exact twin stands for its group through its first path.
expected_media = [(("/直したもの/ソ/rec_flvmeta.flv", "keyframe index"),
                   ("/直したもの/ソ/rec_pellam.flv", "keyframe index"),
                   ("/直したもの/ソ/rec_yamdi.flv", "keyframe index"),
                   ("/表 示/rec_cue_point.flv", "keyframe index"),
                   ("/録画/rec.flv",))]
expected_copies = [("/表 示/first_half.flv", "/直したもの/ソ/rec_flvmeta.flv")]
if (exact, media, copies) != (expected_exact, expected_media, expected_copies):
    print("unexpected groups:", exact, media, copies)
    sys.exit(1)
print("Orsett.exe --list --media and orsett -r --media agree: 1 exact group, 1 media group of 5, 1 incomplete copy")
PY
