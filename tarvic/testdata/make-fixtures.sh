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
