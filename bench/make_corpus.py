#!/usr/bin/env python3
"""Makes the measuring corpus: sound FLV files written by real tools, and damaged copies of some.

  make_corpus.py [--reuse] DIR [N]

DIR/sound/      files made by ffmpeg (always -nostdin), yamdi and flvmeta -U: the named cases, then a
                sweep of N encoder settings (default 100), each also rewritten by yamdi or flvmeta
DIR/damaged/    copies of the damage sources (DIR/sound/src-*.flv), damaged by kind
DIR/manifest.jsonl  one line per damaged copy: file, kind, sources (the undamaged files whose tags,
                one after the other, the copy was made from), ranges (the damaged bytes as [start, end)
                in the sources' bytes taken one after the other), pellam (whether the copy belongs in
                the repair's quality table)
DIR/sweep.txt   the settings of each sweep file
DIR/stamp       what the corpus was made from; with --reuse a corpus whose stamp matches is kept
Everything is deterministic: the damage positions come from seeds named after kind, source and copy.
"""

import concurrent.futures
import hashlib
import itertools
import json
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flv_frames  # noqa: E402

FFMPEG = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]
COPIES_PER_KIND = 2


def run(argv, stdout=None):
    result = subprocess.run(argv, stdout=stdout, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(argv), result.stderr.decode(errors="replace")[-400:]))


# One encoder thread: x264 with slices came out different from run to run with more.
ONE_THREAD = ["-threads", "1"]


def ffmpeg(*args):
    """ffmpeg with its output file last."""
    run(FFMPEG + list(args[:-1]) + ONE_THREAD + [args[-1]])


def ffmpeg_pipe(output, *args):
    """ffmpeg writing FLV into a pipe: a non-seekable output keeps its first guesses."""
    with open(output, "wb") as out:
        run(FFMPEG + list(args) + ONE_THREAD + ["-f", "flv", "-"], stdout=out)


def video(size="320x240", rate=25, seconds=None):
    source = ["-f", "lavfi", "-i", "testsrc2=size=%s:rate=%s" % (size, rate)]
    return (["-t", str(seconds)] if seconds else []) + source


def audio(rate=22050, seed=1, seconds=None):
    # Noise, so that no two audio frames carry the same bytes.
    source = ["-f", "lavfi", "-i", "anoisesrc=seed=%d:amplitude=0.2:sample_rate=%d" % (seed, rate)]
    return (["-t", str(seconds)] if seconds else []) + source


H264 = ["-c:v", "libx264", "-pix_fmt", "yuv420p"]


def yamdi(source, output):
    run(["yamdi", "-i", source, "-o", output])


def flvmeta_update(source, output):
    run(["flvmeta", "-U", source, output])
    # flvmeta stamps the time of the rewrite (an AMF date: 8 bytes of time, 2 of zone): fixed here,
    # so that the corpus comes out the same on every run.
    with open(output, "r+b") as file:
        data = file.read(1 << 20)
        where = data.find(b"\x00\x0cmetadatadate\x0b")
        if where >= 0:
            file.seek(where + 15)
            file.write(bytes(10))


def rewritten(sound, name):
    """The file itself and its yamdi and flvmeta -U rewrites."""
    base = os.path.join(sound, name + ".flv")
    yamdi(base, os.path.join(sound, name + "-yamdi.flv"))
    flvmeta_update(base, os.path.join(sound, name + "-flvmeta.flv"))


def with_zero_padding(h264_in, h264_out):
    """80 zero bytes before each access unit delimiter: legal between access units of a byte stream,
    and ffmpeg's FLV conversion leaves them at the end of the frame before."""
    with open(h264_in, "rb") as file:
        data = file.read()
    with open(h264_out, "wb") as file:
        file.write(data.replace(b"\x00\x00\x00\x01\x09", b"\x00" * 80 + b"\x00\x00\x00\x01\x09"))


def make_zero_padded(sound, work):
    # Without B-frames: ffmpeg 5.1 gives a raw stream's B-frames no timestamps when it remuxes.
    raw, padded = os.path.join(work, "aud.h264"), os.path.join(work, "aud-zeros.h264")
    ffmpeg(*video("320x240", 30), "-t", "4", *H264, "-preset", "veryfast", "-bf", "0",
           "-x264-params", "aud=1", "-f", "h264", raw)
    with_zero_padding(raw, padded)
    ffmpeg("-r", "30", "-i", padded, "-c", "copy", os.path.join(sound, "aud-zeros.flv"))
    ffmpeg("-r", "30", "-i", padded, *audio(seconds=4), "-c:v", "copy", "-c:a", "libmp3lame",
           "-b:a", "48k", "-shortest", os.path.join(sound, "aud-zeros-mp3.flv"))
    ffmpeg("-r", "30", "-i", raw, "-c", "copy", os.path.join(sound, "aud-plain.flv"))
    rewritten(sound, "aud-zeros")


def make_cuts(sound, work):
    long = os.path.join(work, "long.flv")
    # 10 s between keyframes: a copy cut with -ss starts at the keyframe before, seconds early.
    ffmpeg(*video("320x240", 25), *audio(), "-t", "40", *H264, "-preset", "veryfast", "-b:v", "200k",
           "-g", "250", "-c:a", "aac", "-b:a", "32k", long)
    for name, start in (("cut-ss10", "10"), ("cut-ss13.3", "13.3")):
        ffmpeg("-ss", start, "-i", long, "-t", "20", "-c", "copy", os.path.join(sound, name + ".flv"))
        ffmpeg_pipe(os.path.join(sound, name + "-pipe.flv"), "-ss", start, "-i", long, "-t", "20",
                    "-c", "copy")
        rewritten(sound, name)


def make_still_picture(sound, work):
    # A radio show with one picture: the picture is one video frame, the sound lasts 60 s.
    picture = os.path.join(work, "picture.png")
    ffmpeg(*video("320x240"), "-frames:v", "1", picture)
    ffmpeg("-i", picture, *audio(44100, seconds=60), *H264, "-c:a", "libmp3lame", "-b:a", "32k",
           os.path.join(sound, "still-mp3-60s.flv"))
    rewritten(sound, "still-mp3-60s")
    ffmpeg("-i", picture, *audio(44100, seconds=30), *H264, "-c:a", "aac", "-b:a", "32k",
           os.path.join(sound, "still-aac-30s.flv"))
    rewritten(sound, "still-aac-30s")


def make_low_rate(sound, work):
    ffmpeg(*video("320x240", 0.2), "-t", "60", *H264, "-preset", "veryfast", "-g", "1",
           os.path.join(sound, "fps0.2.flv"))
    rewritten(sound, "fps0.2")
    ffmpeg(*video("320x240", 0.2), *audio(), "-t", "60", *H264, "-preset", "veryfast", "-g", "1",
           "-c:a", "aac", "-b:a", "24k", os.path.join(sound, "fps0.2-aac.flv"))
    rewritten(sound, "fps0.2-aac")


def make_audio_outlasting(sound, work):
    ffmpeg(*video("320x240", 25, 10), *audio(seconds=20), *H264, "-preset", "veryfast", "-c:a", "aac",
           "-b:a", "32k", os.path.join(sound, "v10-a20.flv"))
    rewritten(sound, "v10-a20")
    ffmpeg(*video("320x240", 25, 20), *audio(seconds=10), *H264, "-preset", "veryfast", "-c:a",
           "libmp3lame", "-b:a", "32k", os.path.join(sound, "v20-a10.flv"))
    rewritten(sound, "v20-a10")


def make_codecs(sound, work):
    cases = [
        ("flv1-mp3", video(), audio(44100), ["-c:v", "flv1", "-b:v", "300k", "-c:a", "libmp3lame"]),
        ("flv1-nellymoser", video(), audio(22050), ["-c:v", "flv1", "-c:a", "nellymoser", "-ac", "1"]),
        ("flv1-only", video(), [], ["-c:v", "flv1", "-q:v", "5"]),
        ("h264-speex", video(), audio(16000), H264 + ["-c:a", "libspeex", "-ac", "1"]),
        ("h264-nellymoser", video(), audio(44100), H264 + ["-c:a", "nellymoser", "-ac", "1"]),
        ("h264-mp3-shine", video(), audio(44100), H264 + ["-c:a", "libshine", "-ac", "1"]),
        ("h264-only", video(), [], H264),
        ("h264-high10", video(), [], ["-c:v", "libx264", "-pix_fmt", "yuv420p10le"]),
        ("h264-high444", video(), [], ["-c:v", "libx264", "-pix_fmt", "yuv444p"]),
        ("h264-intra", video(), audio(), H264 + ["-g", "1", "-c:a", "aac"]),
        ("h264-slices", video(), audio(), H264 + ["-x264-params", "slices=4", "-c:a", "aac"]),
        ("h264-pyramid", video(), audio(), H264 + ["-bf", "4", "-x264-params", "b-pyramid=strict",
                                                   "-c:a", "aac"]),
        ("h264-index", video(), audio(), H264 + ["-c:a", "aac", "-flvflags", "add_keyframe_index"]),
        ("h264-offset7", video(), audio(), H264 + ["-c:a", "aac", "-output_ts_offset", "7"]),
        ("audio-mp3", [], audio(44100), ["-c:a", "libmp3lame", "-b:a", "64k"]),
        ("audio-aac", [], audio(44100), ["-c:a", "aac", "-b:a", "64k"]),
        ("audio-nellymoser", [], audio(22050), ["-c:a", "nellymoser", "-ac", "1"]),
        ("audio-speex", [], audio(16000), ["-c:a", "libspeex", "-ac", "1"]),
        ("audio-nellymoser-8k", [], audio(8000), ["-c:a", "nellymoser", "-ac", "1"]),
        ("audio-nellymoser-16k", [], audio(16000), ["-c:a", "nellymoser", "-ac", "1"]),
        ("audio-mp3-11k", [], audio(11025), ["-c:a", "libmp3lame", "-b:a", "16k"]),
        ("audio-adpcm", [], audio(22050), ["-c:a", "adpcm_swf"]),
        ("audio-pcm", [], audio(11025), ["-c:a", "pcm_s16le", "-ac", "1"]),
        ("audio-pcm-u8", [], audio(22050), ["-c:a", "pcm_u8"]),
        ("flv1-adpcm", video(), audio(44100), ["-c:v", "flv1", "-c:a", "adpcm_swf"]),
        ("screen-video", video("320x240", 10), [], ["-c:v", "flashsv"]),
        ("screen-video2-mp3", video("320x240", 10), audio(44100), ["-c:v", "flashsv2",
                                                                  "-c:a", "libmp3lame"]),
        ("h264-pcm", video(), audio(22050), H264 + ["-c:a", "pcm_s16le"]),
        ("h264-no-metadata", video(), audio(), H264 + ["-c:a", "aac", "-flvflags", "no_metadata"]),
        ("h264-no-sequence-end", video(), audio(), H264 + ["-c:a", "aac", "-flvflags",
                                                           "no_sequence_end"]),
        ("h264-no-duration", video(), audio(), H264 + ["-c:a", "aac", "-flvflags",
                                                       "no_duration_filesize"]),
        ("h264-odd-size", video("318x238"), audio(), H264 + ["-c:a", "aac"]),
        ("h264-23.976", video("320x240", "24000/1001"), audio(), H264 + ["-c:a", "aac"]),
        ("h264-60fps", video("320x240", 60), audio(44100), H264 + ["-c:a", "aac", "-ac", "2"]),
    ]
    for name, video_in, audio_in, codecs in cases:
        ffmpeg(*video_in, *audio_in, "-t", "3", *codecs, os.path.join(sound, name + ".flv"))
    for name in ("flv1-mp3", "h264-speex", "audio-mp3", "audio-nellymoser", "screen-video",
                 "h264-no-metadata", "audio-adpcm"):
        rewritten(sound, name)
    ffmpeg_pipe(os.path.join(sound, "pipe-h264-aac.flv"), *video(), *audio(), "-t", "3", *H264,
                "-c:a", "aac")
    ffmpeg_pipe(os.path.join(sound, "pipe-flv1-mp3.flv"), *video(), *audio(44100), "-t", "3",
                "-c:v", "flv1", "-c:a", "libmp3lame")


# The damage sources: 10 s and more, so that a 64 KiB range is a part of the file, not all of it.
DAMAGE_SOURCES = [
    ("src-h264-aac", video("320x240"), audio(22050, 2),
     H264 + ["-preset", "veryfast", "-b:v", "600k", "-g", "50", "-c:a", "aac", "-b:a", "48k"]),
    ("src-h264-bframes-mp3", video("320x240"), audio(44100, 3),
     H264 + ["-preset", "medium", "-bf", "3", "-b:v", "500k", "-g", "75", "-c:a", "libmp3lame",
             "-b:a", "64k"]),
    ("src-flv1-mp3", video("320x240"), audio(44100, 4),
     ["-c:v", "flv1", "-b:v", "500k", "-g", "50", "-c:a", "libmp3lame", "-b:a", "64k"]),
    ("src-h264-720p-aac", video("1280x720"), audio(44100, 5),
     H264 + ["-preset", "veryfast", "-b:v", "2000k", "-g", "100", "-c:a", "aac", "-b:a", "96k"]),
    ("src-h264-only", video("320x240", 30), [],
     H264 + ["-preset", "fast", "-b:v", "500k", "-g", "60"]),
    ("src-audio-aac", [], audio(44100, 6), ["-c:a", "aac", "-b:a", "128k"]),
    ("src-flv1-nellymoser", video("320x240"), audio(22050, 7),
     ["-c:v", "flv1", "-b:v", "400k", "-g", "25", "-c:a", "nellymoser", "-ac", "1"]),
    ("src-audio-mp3", [], audio(44100, 10), ["-c:a", "libmp3lame", "-b:a", "128k"]),
    ("src-h264-long-gop-aac", video("640x360"), audio(44100, 11),
     H264 + ["-preset", "veryfast", "-b:v", "1500k", "-g", "200", "-c:a", "aac", "-b:a", "64k"]),
    ("src-h264-slices-speex", video("320x240", 30), audio(16000, 12),
     H264 + ["-preset", "veryfast", "-b:v", "800k", "-x264-params", "slices=4", "-c:a", "libspeex",
             "-ac", "1"]),
]


def make_damage_sources(sound, work):
    for name, video_in, audio_in, codecs in DAMAGE_SOURCES:
        ffmpeg(*video_in, *audio_in, "-t", "12", *codecs, os.path.join(sound, name + ".flv"))
    yamdi(os.path.join(sound, "src-h264-aac.flv"), os.path.join(sound, "src-h264-aac-yamdi.flv"))
    flvmeta_update(os.path.join(sound, "src-h264-bframes-mp3.flv"),
                   os.path.join(sound, "src-h264-bframes-mp3-flvmeta.flv"))
    ffmpeg_pipe(os.path.join(sound, "src-h264-aac-pipe.flv"), *video("320x240"), *audio(22050, 8),
                "-t", "12", *H264, "-preset", "veryfast", "-b:v", "600k", "-g", "50", "-c:a", "aac")
    # A broadcast remux: zero bytes at the end of every video frame.
    raw, padded = os.path.join(work, "src-aud.h264"), os.path.join(work, "src-aud-zeros.h264")
    ffmpeg(*video("320x240", 30), "-t", "12", *H264, "-preset", "veryfast", "-bf", "0", "-b:v",
           "500k", "-g", "60", "-x264-params", "aud=1", "-f", "h264", raw)
    with_zero_padding(raw, padded)
    ffmpeg("-r", "30", "-i", padded, *audio(44100, 9, seconds=12), "-c:v", "copy", "-c:a",
           "libmp3lame", "-b:a", "64k", "-shortest", os.path.join(sound, "src-aud-zeros-mp3.flv"))


# The sweep: encoder settings taken from a seeded shuffle of every combination.
SWEEP_VIDEO = [
    ["-c:v", "libx264", "-preset", preset, "-profile:v", profile, "-bf", str(bframes), "-g", str(gop)]
    for preset, profile, bframes, gop in itertools.product(
        ["ultrafast", "superfast", "veryfast", "faster", "medium", "slow"],
        ["baseline", "main", "high"], [0, 2, 3], [12, 50, 250])
    if not (profile == "baseline" and bframes)
] + [["-c:v", "flv1", "-g", str(gop), "-q:v", str(q)] for gop in (12, 50) for q in (2, 8, 20)]
SWEEP_EXTRA = [[], [], ["-tune", "zerolatency"], ["-x264-params", "slices=3"],
               ["-x264-params", "aud=1"], ["-x264-params", "ref=8:weightp=2"], ["-crf", "35"],
               ["-b:v", "80k"], ["-x264-params", "keyint=30:scenecut=0:open-gop=1"]]
SWEEP_AUDIO = [
    ["-c:a", "aac", "-b:a", "32k"], ["-c:a", "aac", "-ac", "2", "-b:a", "96k"],
    ["-c:a", "libmp3lame", "-b:a", "32k"], ["-c:a", "libmp3lame", "-q:a", "6"],
    ["-c:a", "libmp3lame", "-ar", "11025", "-b:a", "16k"], ["-c:a", "nellymoser", "-ac", "1"],
    ["-c:a", "libspeex", "-ar", "16000", "-ac", "1"], None,
]
SWEEP_FORM = [("size", "160x120"), ("size", "320x240"), ("size", "176x144"), ("rate", 15),
              ("rate", 29.97), ("rate", 30), ("pipe", True), ("index", True)]


def sweep_settings(count):
    rng = random.Random("sweep")
    combos = []
    for index in range(count):
        combos.append((rng.choice(SWEEP_VIDEO), rng.choice(SWEEP_EXTRA), rng.choice(SWEEP_AUDIO),
                       rng.choice(SWEEP_FORM), index))
    return combos


def make_sweep_one(sound, combo):
    codec, extra, audio_codec, form, index = combo
    if codec[1] != "libx264":
        extra = [arg for arg in extra if arg != "-x264-params" and "=" not in arg and arg != "-tune"
                 and arg != "zerolatency"]
    size, rate = "160x120", 25
    if form[0] == "size":
        size = form[1]
    if form[0] == "rate":
        rate = form[1]
    name = "sweep-%03d" % index
    args = video(size, rate) + (audio(22050, 10 + index) if audio_codec else [])
    args += ["-t", "2.5", "-pix_fmt", "yuv420p"] + codec + extra + (audio_codec or [])
    output = os.path.join(sound, name + ".flv")
    if form[0] == "pipe":
        ffmpeg_pipe(output, *args)
    elif form[0] == "index":
        ffmpeg(*args, "-flvflags", "add_keyframe_index", output)
    else:
        ffmpeg(*args, output)
    rewrite = yamdi if index % 2 == 0 else flvmeta_update
    rewrite(output, os.path.join(sound, name + ("-yamdi.flv" if index % 2 == 0 else "-flvmeta.flv")))
    form_text = {"pipe": "into a pipe", "index": "with a keyframe index"}.get(form[0], "")
    return name, "%s at %s fps%s, %s, rewritten by %s" % (
        size, rate, " " + form_text if form_text else "", " ".join(args[args.index("-t"):]),
        "yamdi" if index % 2 == 0 else "flvmeta -U")


# ---- damage ----------------------------------------------------------------------------------

def put_timestamp(data, offset, timestamp, extended=True):
    data[offset + 4:offset + 7] = (timestamp & 0xFFFFFF).to_bytes(3, "big")
    if extended:
        data[offset + 7] = (timestamp >> 24) & 0xFF


def middle_tag(rng, tags, kind=None):
    """A tag from the middle 60 % of the file, optionally of one type and not a configuration."""
    chosen = [t for t in tags[len(tags) // 5:len(tags) * 4 // 5]
              if (kind is None or t.type == kind) and t.type != flv_frames.SCRIPT]
    return rng.choice(chosen)


def middle_offset(rng, size):
    return rng.randrange(size // 5, size * 4 // 5)


def damage_range(data, rng, tags, kind):
    """Applies one damage of `kind` to `data` (a bytearray); returns the new bytes and the ranges of
    the original's bytes that are damaged."""
    size = len(data)
    if kind in ("delete-4k", "delete-64k"):
        length = 4096 if kind == "delete-4k" else 65536
        start = middle_offset(rng, size - length)
        return data[:start] + data[start + length:], [(start, start + length)]
    if kind in ("zero-4k", "random-4k"):
        start = middle_offset(rng, size - 4096)
        fill = bytes(4096) if kind == "zero-4k" else rng.randbytes(4096)
        data[start:start + 4096] = fill
        return data, [(start, start + 4096)]
    if kind in ("zero-header", "random-header"):
        tag = middle_tag(rng, tags)
        start = tag.offset - rng.randrange(4, 300)
        length = rng.randrange(20, 600) + (tag.offset - start)
        fill = bytes(length) if kind == "zero-header" else rng.randbytes(length)
        data[start:start + length] = fill
        return data, [(start, start + length)]
    if kind == "zero-in-frame":
        big = [t for t in tags if t.type == flv_frames.VIDEO and not t.config and t.size > 600]
        if not big:
            big = [t for t in tags if t.type == flv_frames.AUDIO and not t.config and t.size > 200]
        tag = rng.choice(big[len(big) // 5:len(big) * 4 // 5] or big)
        body = tag.offset + 11
        length = min(rng.randrange(64, 1024), tag.size - 20)
        start = body + 10 + rng.randrange(0, tag.size - 10 - length)
        data[start:start + length] = bytes(length)
        return data, [(start, start + length)]
    if kind == "zero-4k-in-frame":
        tag = rng.choice([t for t in tags if not t.config and t.size > 4096 + 64])
        start = tag.offset + 11 + 32 + rng.randrange(0, tag.size - 4096 - 64)
        data[start:start + 4096] = bytes(4096)
        return data, [(start, start + 4096)]
    if kind == "mp3-frame-header":
        # The first bytes of one MP3 frame overwritten: no frame sync where the frame begins.
        tag = middle_tag(rng, [t for t in tags if not t.config], flv_frames.AUDIO)
        start = tag.offset + 12
        data[start:start + 4] = rng.randbytes(4)
        return data, [(start, start + 4)]
    if kind == "flip-previous-tag-size":
        tag = middle_tag(rng, tags)
        where = tag.end + rng.randrange(0, 4)
        data[where] ^= 1 << rng.randrange(0, 8)
        return data, [(where, where + 1)]
    if kind == "flip-data-size":
        tag = middle_tag(rng, tags)
        where = tag.offset + 1 + rng.randrange(0, 3)
        data[where] ^= 1 << rng.randrange(0, 8)
        return data, [(where, where + 1)]
    if kind == "timestamp-jump":
        tag = middle_tag(rng, [t for t in tags if not t.config])
        put_timestamp(data, tag.offset, tag.timestamp + (1 << 23))
        return data, [(tag.offset + 4, tag.offset + 8)]
    if kind == "timestamp-reset":
        tag = middle_tag(rng, tags)
        for later in tags:
            if later.offset >= tag.offset:
                put_timestamp(data, later.offset, max(0, later.timestamp - tag.timestamp))
        return data, []
    if kind == "timestamp-wrap-24bit":
        # A writer that never sets the extended byte: time runs up to 2^24 - 1 ms, then from 0.
        tag = middle_tag(rng, tags)
        shift = (1 << 24) - tag.timestamp
        for later in tags:
            if later.type != flv_frames.SCRIPT:
                put_timestamp(data, later.offset, later.timestamp + shift, extended=False)
        return data, []
    if kind == "cut":
        start = middle_offset(rng, size)
        return data[:start], [(start, size)]
    if kind == "type-video-to-audio":
        tag = middle_tag(rng, [t for t in tags if not t.config], flv_frames.VIDEO)
        data[tag.offset] = (data[tag.offset] & 0xE0) | flv_frames.AUDIO
        return data, [(tag.offset, tag.offset + 1)]
    if kind == "no-video-config":
        configs = [t for t in tags if t.type == flv_frames.VIDEO and t.config]
        first = configs[0]
        return data[:first.offset] + data[first.end + 4:], [(first.offset, first.end + 4)]
    raise ValueError(kind)


# kind: (applies to, in the repair's quality table)
DAMAGE_KINDS = [
    ("delete-4k", "any", True), ("delete-64k", "any", True),
    ("zero-4k", "any", True), ("random-4k", "any", True),
    ("zero-header", "any", True), ("random-header", "any", True),
    ("zero-in-frame", "any", True), ("zero-4k-in-frame", "big-frames", True),
    ("flip-previous-tag-size", "any", True), ("flip-data-size", "any", True),
    ("timestamp-jump", "any", True), ("timestamp-reset", "any", True),
    ("timestamp-wrap-24bit", "any", True), ("glued", "any", True), ("cut", "any", True),
    ("type-video-to-audio", "av", False), ("no-video-config", "avc", False),
    ("mp3-frame-header", "mp3", False),
]
KIND_ORDER = {kind: index for index, (kind, _, _) in enumerate(DAMAGE_KINDS)}


def applies(scope, tags):
    has_video = any(t.type == flv_frames.VIDEO for t in tags)
    has_audio = any(t.type == flv_frames.AUDIO for t in tags)
    if scope == "av":
        return has_video and has_audio
    if scope == "big-frames":
        return any(not t.config and t.size > 4096 + 64 for t in tags)
    if scope == "mp3":
        return any(t.type == flv_frames.AUDIO and t.codec == 2 for t in tags)
    if scope == "avc":
        return any(t.type == flv_frames.VIDEO and t.config and t.size > 5 for t in tags)
    return True


def make_damaged(directory):
    sound, damaged = os.path.join(directory, "sound"), os.path.join(directory, "damaged")
    os.makedirs(damaged, exist_ok=True)
    sources = sorted(name for name in os.listdir(sound) if name.startswith("src-"))
    entries = []
    for source in sources:
        path = os.path.join(sound, source)
        with open(path, "rb") as file:
            original = file.read()
        tags = flv_frames.read_tags(original)
        for kind, scope, for_pellam in DAMAGE_KINDS:
            if not applies(scope, tags):
                continue
            copies = 1 if kind in ("glued", "no-video-config") else COPIES_PER_KIND
            for copy in range(copies):
                rng = random.Random("%s:%s:%d" % (kind, source, copy))
                name = "%s--%s-%d.flv" % (source[:-4], kind, copy)
                sources_used = ["sound/" + source]
                if kind == "glued":
                    data, ranges = bytearray(original + original), []
                    sources_used *= 2
                else:
                    data, ranges = damage_range(bytearray(original), rng, tags, kind)
                with open(os.path.join(damaged, name), "wb") as file:
                    file.write(data)
                entries.append({"file": "damaged/" + name, "kind": kind, "sources": sources_used,
                                "ranges": ranges, "pellam": for_pellam})
    with open(os.path.join(directory, "manifest.jsonl"), "w") as file:
        for entry in entries:
            file.write(json.dumps(entry) + "\n")
    return len(entries)


def tool_versions():
    lines = []
    for argv in (["ffmpeg", "-version"], ["dpkg-query", "-W", "-f", "${Version}", "yamdi"],
                 ["flvmeta", "--version"]):
        result = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        lines.append(result.stdout.decode(errors="replace").splitlines()[:1])
    return repr(lines)


def stamp(count):
    """What the corpus is made from: this maker, the frame lister, N and the tools' versions."""
    digest = hashlib.sha256()
    here = os.path.dirname(os.path.abspath(__file__))
    for name in ("make_corpus.py", "flv_frames.py"):
        with open(os.path.join(here, name), "rb") as file:
            digest.update(file.read())
    digest.update(("%d %s" % (count, tool_versions())).encode())
    return digest.hexdigest()


def make_sound(sound, work, count):
    jobs = min(8, os.cpu_count() or 2)
    named = [make_zero_padded, make_cuts, make_still_picture, make_low_rate, make_audio_outlasting,
             make_codecs, make_damage_sources]
    failures, settings = 0, []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = [pool.submit(step, sound, work) for step in named]
        futures += [pool.submit(make_sweep_one, sound, combo) for combo in sweep_settings(count)]
        for future in futures:
            try:
                result = future.result()
                if result:
                    settings.append(result)
            except RuntimeError as error:
                failures += 1
                print("make_corpus: %s" % error, file=sys.stderr)
    return failures, settings


def main(argv):
    reuse = "--reuse" in argv
    args = [arg for arg in argv[1:] if arg != "--reuse"]
    if not args:
        print(__doc__.strip())
        return 2
    directory = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 100
    wanted = stamp(count)
    stamp_path = os.path.join(directory, "stamp")
    if reuse and os.path.exists(stamp_path) and open(stamp_path).read().strip() == wanted:
        print("make_corpus: %s is up to date" % directory)
        return 0
    started = time.time()
    # Made beside the target and then renamed, so that a run reading the old corpus never sees half.
    building = "%s.making-%d" % (directory, os.getpid())
    shutil.rmtree(building, ignore_errors=True)
    sound, work = os.path.join(building, "sound"), os.path.join(building, "work")
    for folder in (sound, os.path.join(building, "damaged"), work):
        os.makedirs(folder)
    failures, settings = make_sound(sound, work, count)
    with open(os.path.join(building, "sweep.txt"), "w") as file:
        for name, settings_text in sorted(settings):
            file.write("%s  %s\n" % (name, settings_text))
    shutil.rmtree(work, ignore_errors=True)
    copies = make_damaged(building)
    with open(os.path.join(building, "stamp"), "w") as file:
        file.write(wanted + "\n")
    shutil.rmtree(directory, ignore_errors=True)
    os.rename(building, directory)
    print("make_corpus: %d sound files, %d damaged copies in %s, %.1f s%s" % (
        len(os.listdir(os.path.join(directory, "sound"))), copies, directory, time.time() - started,
        " (%d steps failed)" % failures if failures else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
