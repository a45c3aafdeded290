#!/usr/bin/env python3
# Wraps an Annex B HEVC stream (from x265 with access unit delimiters, no B-frames) in an FLV file with
# the enhanced video header: a sequence start with an HEVCDecoderConfigurationRecord, then coded frames
# as 4-byte length-prefixed NAL units. Debian's ffmpeg cannot write HEVC into FLV itself.
# Usage: hevc_to_flv.py IN.h265 OUT.flv
import struct, sys
data = open(sys.argv[1], 'rb').read()
# Split Annex B into NAL units (start codes removed, trailing zero bytes dropped).
units, i, starts = [], 0, []
while True:
    j = data.find(b'\x00\x00\x01', i)
    if j < 0: break
    starts.append(j + 3); i = j + 3
for k, s in enumerate(starts):
    e = starts[k + 1] - 3 if k + 1 < len(starts) else len(data)
    units.append(data[s:e].rstrip(b'\x00'))
nal_type = lambda u: (u[0] >> 1) & 0x3F
params = {32: [], 33: [], 34: []}
frames, current = [], []
for u in units:
    t = nal_type(u)
    if t == 35:  # access unit delimiter starts a frame
        if current: frames.append(current)
        current = []
        continue
    if t in params:
        if u not in params[t]: params[t].append(u)
        continue
    current.append(u)
if current: frames.append(current)
# HEVCDecoderConfigurationRecord: profile, tier and level from the SPS's profile_tier_level.
sps = params[33][0]
ptl = sps[3:3 + 12]  # after the 2-byte NAL header and one byte of vps id / max sub layers / nesting flag
record = bytes([1]) + ptl + struct.pack('>H', 0xF000) + bytes([0xFC, 0xFD, 0xF8, 0xF8]) + struct.pack('>H', 0) + bytes([0x0F])
arrays = b''
count = 0
for t in (32, 33, 34):
    if not params[t]: continue
    count += 1
    arrays += bytes([0x80 | t]) + struct.pack('>H', len(params[t]))
    for u in params[t]: arrays += struct.pack('>H', len(u)) + u
record += bytes([count]) + arrays
def amf_string(s): return struct.pack('>H', len(s)) + s.encode()
def amf_number(k, v): return amf_string(k) + b'\x00' + struct.pack('>d', v)
duration = len(frames) / 25.0
meta = b'\x02' + amf_string('onMetaData') + b'\x08' + struct.pack('>I', 4)
meta += amf_number('duration', duration) + amf_number('width', 320) + amf_number('height', 240) + amf_number('framerate', 25)
meta += b'\x00\x00\x09'
out = bytearray(b'FLV\x01\x01\x00\x00\x00\x09' + b'\x00\x00\x00\x00')
def tag(kind, ms, body):
    out.extend(bytes([kind]) + struct.pack('>I', len(body))[1:] + struct.pack('>I', ms)[1:] + bytes([ms >> 24]) + b'\x00\x00\x00')
    out.extend(body)
    out.extend(struct.pack('>I', 11 + len(body)))
tag(18, 0, meta)
tag(9, 0, bytes([0x90]) + b'hvc1' + record)  # keyframe, sequence start
for n, frame in enumerate(frames):
    key = any(nal_type(u) in (19, 20, 21) for u in frame)
    payload = b''.join(struct.pack('>I', len(u)) + u for u in frame)
    tag(9, n * 40, bytes([(0x90 if key else 0xA0) | 3]) + b'hvc1' + payload)  # coded frames without a composition time
tag(9, len(frames) * 40, bytes([0x92]) + b'hvc1')  # sequence end
open(sys.argv[2], 'wb').write(out)
