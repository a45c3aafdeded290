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
