#!/usr/bin/env bash
# Remakes the real FLV fixtures with Debian's ffmpeg: 3 s (2 s for flv1) of test pattern and tone at 160x120.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
video=(-f lavfi -i testsrc=size=160x120:rate=15)
audio=(-f lavfi -i sine=frequency=440:sample_rate=22050)
h264=(-c:v libx264 -preset veryfast -b:v 40k -pix_fmt yuv420p)
run() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
run "${video[@]}" "${audio[@]}" -t 3 "${h264[@]}" -c:a aac -b:a 24k h264_aac.flv
run "${video[@]}" "${audio[@]}" -t 2 -c:v flv1 -b:v 40k -c:a libmp3lame -b:a 32k flv1_mp3.flv
run "${audio[@]}" -t 3 -c:a libmp3lame -b:a 32k audio_only.flv
run "${video[@]}" -t 3 "${h264[@]}" video_only.flv
run "${video[@]}" "${audio[@]}" -t 3 "${h264[@]}" -c:a aac -b:a 24k -output_ts_offset 7 offset_start.flv
# Written to a pipe: the duration is the planned one and never updated, the filesize absent.
run "${video[@]}" "${audio[@]}" -t 3 "${h264[@]}" -c:a aac -b:a 24k -f flv - > piped.flv
# A keyframe index inside onMetaData: nested objects and strict arrays.
run "${video[@]}" "${audio[@]}" -t 3 "${h264[@]}" -c:a aac -b:a 24k -flvflags add_keyframe_index keyframe_index.flv

# For the look inside the frames: H.264 as x264 writes it in several shapes, all sound, at 320x240.
video2=(-f lavfi -i testsrc2=size=320x240:rate=25)
x264=(-c:v libx264 -pix_fmt yuv420p)
# A high bitrate with four slices a frame: frames big enough for zeroed ranges, several NAL units each.
run "${video2[@]}" "${audio[@]}" -t 2 "${x264[@]}" -preset veryfast -b:v 1500k -x264-params slices=4 \
  -c:a aac -b:a 32k high_rate.flv
run "${video2[@]}" -t 1 "${x264[@]}" -profile:v baseline -preset veryfast -b:v 300k h264_baseline.flv
run "${video2[@]}" -t 1 "${x264[@]}" -profile:v high -preset medium -coder 1 -bf 3 -b:v 300k h264_bframes.flv
run "${video2[@]}" -t 1 "${x264[@]}" -preset veryfast -g 1 -b:v 500k h264_intra.flv
run "${video2[@]}" -t 2 "${x264[@]}" -preset veryfast -b:v 8k h264_low_rate.flv
# HEVC in the enhanced header (FourCC hvc1), wrapped by hevc_to_flv.py.
hevc="$(mktemp --suffix=.h265)"
run "${video2[@]}" -t 1 -c:v libx265 -preset fast -b:v 300k -x265-params bframes=0:aud=1:log-level=error \
  -pix_fmt yuv420p -f hevc "$hevc"
python3 hevc_to_flv.py "$hevc" hevc_enhanced.flv
rm -f "$hevc"

# Sound files that real tools write and a checker must not call faulty, all small.
scratch="$(mktemp -d)"
# Zero bytes between access units of an H.264 byte stream, which the conversion to FLV leaves inside
# the last NAL unit of each frame.
run "${video[@]}" -t 2 "${h264[@]}" -bf 0 -x264-params aud=1 -f h264 "$scratch/plain.h264"
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d.replace(b"\0\0\0\1\x09", bytes(80) + b"\0\0\0\1\x09"))' \
  "$scratch/plain.h264" "$scratch/zeros.h264"
run -r 15 -i "$scratch/zeros.h264" -c copy trailing_zeros.flv
# One frame every 5 s: ffmpeg's duration counts the last frame's 5 s.
run -f lavfi -i testsrc=size=160x120:rate=0.2 -t 30 "${h264[@]}" slow_video.flv
# One still picture with 20 s of MP3, after yamdi: its duration is the video's, a few milliseconds.
run -f lavfi -i testsrc=size=160x120:rate=1:duration=1 -f lavfi -i sine=frequency=440:sample_rate=11025:duration=20 \
  "${h264[@]}" -c:a libmp3lame -b:a 8k "$scratch/still.flv"
yamdi -i "$scratch/still.flv" -o still_picture_yamdi.flv
# Audio outlasting the video, after flvmeta -U and after yamdi: the duration is the video's.
run -f lavfi -i testsrc=size=160x120:rate=15:duration=3 -f lavfi -i sine=frequency=440:sample_rate=22050:duration=6 \
  "${h264[@]}" -c:a aac -b:a 24k "$scratch/outlast.flv"
flvmeta -U "$scratch/outlast.flv" audio_outlasts_video_flvmeta.flv >/dev/null
yamdi -i "$scratch/outlast.flv" -o audio_outlasts_video_yamdi.flv
# A cut written to a pipe keeps the duration ffmpeg guessed, shorter than what it holds.
run "${video[@]}" "${audio[@]}" -t 8 "${h264[@]}" -c:a aac -b:a 24k "$scratch/long.flv"
run -ss 2 -i "$scratch/long.flv" -t 3 -c copy -f flv - > cut_to_pipe.flv
# Timestamps that start late, after flvmeta -U: it counts the last timestamp plus the first.
flvmeta -U offset_start.flv offset_start_flvmeta.flv >/dev/null
# A broadcast recording's way: H.264 and AAC remuxed from MPEG-TS.
run "${video[@]}" "${audio[@]}" -t 2 "${h264[@]}" -x264-params aud=1 -c:a aac -b:a 24k -f mpegts "$scratch/rec.ts"
run -i "$scratch/rec.ts" -c copy ts_remux.flv
# Sorenson with the other audio codecs the muxer takes.
run "${video[@]}" "${audio[@]}" -t 2 -c:v flv1 -b:v 40k -c:a nellymoser flv1_nellymoser.flv
run "${video[@]}" -f lavfi -i sine=frequency=440:sample_rate=16000 -t 2 -c:v flv1 -b:v 40k -c:a libspeex flv1_speex.flv
run "${video[@]}" "${audio[@]}" -t 2 -c:v flv1 -b:v 40k -c:a adpcm_swf flv1_adpcm.flv
rm -rf "$scratch"
