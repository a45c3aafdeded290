#!/usr/bin/env bash
# Remakes Pellam's real fixtures with Debian's ffmpeg: 6 s at 160x120 with a keyframe every second,
# so that splits have places to cut; x264's B-frames give composition offsets.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
video=(-f lavfi -i testsrc=size=160x120:rate=15)
audio=(-f lavfi -i sine=frequency=440:sample_rate=22050)
h264=(-c:v libx264 -preset veryfast -b:v 40k -pix_fmt yuv420p -g 15 -keyint_min 15 -sc_threshold 0)
run() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
run "${video[@]}" "${audio[@]}" -t 6 "${h264[@]}" -c:a aac -b:a 24k av.flv
run "${video[@]}" -t 6 "${h264[@]}" video.flv
run "${audio[@]}" -t 6 -c:a aac -b:a 24k audio.flv
# Long enough that 64 KiB can go from its middle: 10 s at a higher rate, for the resync table.
run "${video[@]}" "${audio[@]}" -t 10 "${h264[@]/40k/120k}" -c:a aac -b:a 24k av-long.flv
# MP3 in tags that each begin with a frame header, as ffmpeg writes them: the repair's MP3 case.
run "${video[@]}" "${audio[@]}" -t 6 "${h264[@]}" -c:a libmp3lame -b:a 32k av-mp3.flv
