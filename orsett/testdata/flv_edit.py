#!/usr/bin/env python3
"""Byte surgery on small FLV fixtures: each edit writes a copy with one thing changed."""
import struct
import sys


def tags(data):
    """(offset, type, size) of each tag, walked from the header's data offset."""
    offset = struct.unpack(">I", data[5:9])[0] + 4
    found = []
    while offset + 11 <= len(data):
        size = int.from_bytes(data[offset + 1:offset + 4], "big")
        found.append((offset, data[offset] & 0x1F, size))
        offset += 11 + size + 4
    return found


def set_duration(data, seconds):
    at = data.index(b"\x00\x08duration\x00") + 11
    return data[:at] + struct.pack(">d", float(seconds)) + data[at + 8:]


def script_tag(name, timestamp):
    body = b"\x02" + struct.pack(">H", len(name)) + name
    body += b"\x03" + b"\x00\x04name\x02\x00\x03cue" + b"\x00\x04time\x00" + struct.pack(">d", timestamp / 1000)
    body += b"\x00\x00\x09"
    header = bytes([18]) + len(body).to_bytes(3, "big") + (timestamp & 0xFFFFFF).to_bytes(3, "big")
    header += bytes([timestamp >> 24]) + b"\x00\x00\x00"
    return header + body + struct.pack(">I", 11 + len(body))


def add_cue_point(data, index):
    offset, _, _ = [t for t in tags(data) if t[1] in (8, 9)][index]
    timestamp = int.from_bytes(data[offset + 4:offset + 7], "big")
    return data[:offset] + script_tag(b"onCuePoint", timestamp) + data[offset:]


def change_audio_byte(data, index):
    # An AAC frame (not its configuration): the checker reads no AAC payload, so the file stays sound.
    frames = [t for t in tags(data) if t[1] == 8 and t[2] > 4 and data[t[0] + 12] == 1]
    offset, _, size = frames[index]
    at = offset + 11 + size - 1
    return data[:at] + bytes([data[at] ^ 0x01]) + data[at + 1:]


def break_previous_tag_size(data, index):
    offset, _, size = tags(data)[index]
    at = offset + 11 + size
    return data[:at] + struct.pack(">I", struct.unpack(">I", data[at:at + 4])[0] + 7) + data[at + 4:]


EDITS = {
    "set-duration": lambda data, value: set_duration(data, float(value)),
    "add-cue-point": lambda data, value: add_cue_point(data, int(value)),
    "change-audio-byte": lambda data, value: change_audio_byte(data, int(value)),
    "break-previous-tag-size": lambda data, value: break_previous_tag_size(data, int(value)),
}

if __name__ == "__main__":
    edit, source, target, value = sys.argv[1:5]
    with open(source, "rb") as f:
        data = f.read()
    with open(target, "wb") as f:
        f.write(EDITS[edit](data, value))
