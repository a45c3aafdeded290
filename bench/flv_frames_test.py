#!/usr/bin/env python3
"""Self-check of the measuring frame lister on a real ffmpeg file: its frames, in file order, are
ffprobe's packets byte for byte, and the recoverable frames after a damaged range are the ones the
rule names."""

import hashlib
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import flv_frames  # noqa: E402

# 6 s of H.264 and AAC with a keyframe every second (pellam/testdata/make-fixtures.sh).
FIXTURE = os.path.join(here, "..", "pellam", "testdata", "av.flv")


def ffprobe_packets(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "packet=codec_type,data_hash",
                          "-show_data_hash", "MD5", "-of", "csv=p=0", path],
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, check=True).stdout
    kinds = {"audio": flv_frames.AUDIO, "video": flv_frames.VIDEO}
    packets = []
    for line in out.decode().split():
        kind, digest = line.split(",")
        packets.append((kinds[kind], digest.split(":")[1]))
    return packets


def lister_packets(data):
    """(type, MD5 of the coded data) per frame, as ffprobe hashes a packet's data."""
    packets = []
    for tag in flv_frames.frames(flv_frames.read_tags(data)):
        body = data[tag.offset + 11:tag.end]
        start = flv_frames.payload_start(tag.type, body)
        packets.append((tag.type, hashlib.md5(body[start:]).hexdigest()))
    return packets


def check(condition, message):
    if not condition:
        print("flv_frames_test: FAILED: " + message)
        sys.exit(1)


def main():
    with open(FIXTURE, "rb") as file:
        data = file.read()
    check(lister_packets(data) == ffprobe_packets(FIXTURE), "frames differ from ffprobe's packets")

    tags = flv_frames.read_tags(data)
    video = [t for t in flv_frames.frames(tags) if t.type == flv_frames.VIDEO]
    keyframes = [t for t in video if t.keyframe]
    check(len(keyframes) >= 2, "the fixture needs two keyframes")
    # Ten bytes inside the frame after the first keyframe: that frame and the video up to the next
    # keyframe are lost, every audio frame and the keyframe before stay.
    hit = video[1]
    wanted = flv_frames.recoverable(tags, [(hit.offset + 20, hit.offset + 30)])
    lost = [t for t in video if hit.offset <= t.offset < keyframes[1].offset]
    check(len(wanted) == len(flv_frames.frames(tags)) - len(lost), "recoverable count")
    check(keyframes[0] in wanted and keyframes[1] in wanted and hit not in wanted, "recoverable set")
    # Damage inside an audio body, or to an audio tag's timestamp, costs that frame alone; to its
    # dataSize (the framing), the video up to the next keyframe too.
    audio = [t for t in flv_frames.frames(tags) if t.type == flv_frames.AUDIO][5]
    for start, end, cost in ((13, 15, 1), (4, 8, 1), (2, 3, None)):
        wanted = flv_frames.recoverable(tags, [(audio.offset + start, audio.offset + end)])
        lost = len(flv_frames.frames(tags)) - len(wanted)
        check(lost == cost if cost else lost > 1, "audio damage at %d costs %d" % (start, lost))
    # An output holding each frame twice still keeps each wanted frame once.
    doubled = flv_frames.frame_keys(tags) + flv_frames.frame_keys(tags)
    check(flv_frames.kept_count(wanted, doubled) == len(wanted), "multiset count")
    print("flv_frames_test: passed")


if __name__ == "__main__":
    main()
