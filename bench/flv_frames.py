#!/usr/bin/env python3
"""Lists the media frames of FLV files for measuring: tag type, timestamp and a hash of the coded data.

Used by the benchmarks only. The walk is deliberately plain: it follows dataSize from tag to tag and
stops where the framing breaks, so it is meant for sound files (originals, repaired outputs, ffmpeg's
copies), not as a checker.

  flv_frames.py FILE...          one line per tag: offset, type, timestamp, key, config, size, hash
"""

import collections
import hashlib
import signal
import sys

AUDIO, VIDEO, SCRIPT = 8, 9, 18

Tag = collections.namedtuple(
    "Tag", "offset end type timestamp keyframe config payload_hash size codec")


def payload_start(kind, body):
    """Where the coded data starts in a body: after the codec header bytes a remuxer may rewrite
    (the composition offset of H.264 and HEVC is recomputed from the timestamps)."""
    if not body:
        return 0
    first = body[0]
    if kind == AUDIO:
        return 2 if first >> 4 == 10 else 1  # AAC: its packet type byte
    if first & 0x80:  # enhanced video header: frame type, packet type, FourCC
        packet_type = first & 0x0F
        return 8 if packet_type == 1 else 5  # CodedFrames carry a composition offset
    codec = first & 0x0F
    return 5 if codec in (7, 12) else 1


def is_config(kind, body):
    """A codec configuration or end-of-sequence tag: no frame of its own."""
    if len(body) < 2:
        return True  # an empty body holds no frame
    first = body[0]
    if kind == AUDIO:
        return first >> 4 == 10 and body[1] == 0
    if first & 0x80:
        # SequenceStart, SequenceEnd, Metadata, MPEG2TSSequenceStart
        return (first & 0x0F) in (0, 2, 4, 5)
    if (first & 0x0F) in (7, 12):
        return body[1] != 1
    return (first >> 4) == 5  # a video info/command frame


def is_keyframe(kind, body):
    return kind == VIDEO and bool(body) and ((body[0] >> 4) & 0x07) == 1


def codec_id(kind, body):
    """The audio format or video codec id of the tag's header byte (None for script tags)."""
    if not body or kind not in (AUDIO, VIDEO):
        return None
    return body[0] >> 4 if kind == AUDIO else body[0] & 0x0F


def read_tags(data, base=0):
    """Every whole tag after the FLV header, in file order; offsets count from `base`."""
    tags = []
    if len(data) < 9 or data[:3] != b"FLV":
        return tags
    pos = int.from_bytes(data[5:9], "big") + 4
    while pos + 11 <= len(data):
        kind = data[pos] & 0x1F
        size = int.from_bytes(data[pos + 1:pos + 4], "big")
        if kind not in (AUDIO, VIDEO, SCRIPT) or pos + 11 + size > len(data):
            break
        timestamp = int.from_bytes(data[pos + 4:pos + 7], "big") | (data[pos + 7] << 24)
        body = data[pos + 11:pos + 11 + size]
        config = kind == SCRIPT or is_config(kind, body)
        start = payload_start(kind, body)
        digest = hashlib.blake2b(body[start:], digest_size=12).hexdigest()
        tags.append(Tag(base + pos, base + pos + 11 + size, kind, timestamp,
                        is_keyframe(kind, body), config, digest, size, codec_id(kind, body)))
        pos += 11 + size + 4
    return tags


def read_file_tags(path):
    with open(path, "rb") as file:
        return read_tags(file.read())


def frames(tags):
    """The media frames: audio and video tags that are not configurations."""
    return [tag for tag in tags if tag.type in (AUDIO, VIDEO) and not tag.config]


def frame_keys(tags):
    """The frames as a multiset of (type, hash of the coded data)."""
    return collections.Counter((tag.type, tag.payload_hash) for tag in frames(tags))


def touches(tag, ranges):
    return any(start < tag.end and tag.offset < end for start, end in ranges)


def inside_one_audio_tag(start, end, tags):
    """True when [start, end) lies inside one audio tag past its type and dataSize bytes: the
    framing holds and no video is touched (a changed timestamp, a damaged audio frame)."""
    for tag in tags:
        if tag.offset + 4 <= start and end <= tag.end:
            return tag.type == AUDIO
    return False


def recoverable(tags, ranges):
    """The frames a repair can keep: header and body untouched by every range, and in the video,
    after a range that touched video or the framing, only from the next untouched keyframe on."""
    breaks = sorted((start, end) for start, end in ranges
                    if not inside_one_audio_tag(start, end, tags))
    kept = []
    waiting_until = None  # video is skipped from this offset on until an untouched keyframe
    pending = list(breaks)
    for tag in frames(tags):
        while pending and pending[0][0] < tag.end:
            waiting_until = pending[0][1]
            pending.pop(0)
        if touches(tag, ranges):
            continue
        if tag.type == VIDEO and waiting_until is not None:
            if tag.keyframe and tag.offset >= waiting_until:
                waiting_until = None
            else:
                continue
        kept.append(tag)
    return kept


def kept_count(wanted, output_keys):
    """How many of the wanted frames an output holds, matched by (type, hash) as multisets."""
    wanted_keys = collections.Counter((tag.type, tag.payload_hash) for tag in wanted)
    return sum(min(count, output_keys[key]) for key, count in wanted_keys.items())


def main(paths):
    for path in paths:
        print("==", path)
        for tag in read_file_tags(path):
            print("%10d %2d %9d %s %s %7d %s" % (tag.offset, tag.type, tag.timestamp,
                  "K" if tag.keyframe else "-", "C" if tag.config else "-", tag.size,
                  tag.payload_hash))


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    main(sys.argv[1:])
