#!/usr/bin/env bash
# Remakes the media fixtures: one short recording from Debian's ffmpeg and the copies a user ends
# up with after fixing its seeking, each a few KB. PELLAM names the pellam to repair with.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
pellam="${PELLAM:-../../build/release/pellam/pellam}"
out=media
rm -rf "$out" && mkdir -p "$out"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
video=(-f lavfi -i testsrc=size=64x48:rate=10)
audio=(-f lavfi -i sine=frequency=440:sample_rate=11025)
h264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p)
run() { ffmpeg -hide_banner -loglevel error -y -nostdin -bitexact "$@"; }

run "${video[@]}" "${audio[@]}" -t 2 "${h264[@]}" -b:v 20k -c:a aac -b:a 16k "$out/rec.flv"
yamdi -i "$out/rec.flv" -o "$out/rec_yamdi.flv"
flvmeta -U "$out/rec.flv" "$out/rec_flvmeta.flv" >/dev/null
# The same picture encoded again: other bytes in every frame.
run "${video[@]}" "${audio[@]}" -t 2 "${h264[@]}" -b:v 30k -c:a aac -b:a 16k "$out/reencoded.flv"
# A download stopped after the first second and re-muxed.
run -i "$out/rec.flv" -c copy -t 1 "$out/first_half.flv"
# A duration claiming a minute (the checker's verdict 4), which Pellam's repair writes afresh.
python3 flv_edit.py set-duration "$out/rec.flv" "$scratch/long_duration.flv" 60
"$pellam" repair "$scratch/long_duration.flv" "$out/rec_pellam.flv" >/dev/null
python3 flv_edit.py add-cue-point "$out/rec_yamdi.flv" "$out/rec_cue_point.flv" 10
python3 flv_edit.py change-audio-byte "$out/rec.flv" "$out/one_audio_frame_changed.flv" 10
python3 flv_edit.py break-previous-tag-size "$out/rec_yamdi.flv" "$out/damaged.flv" 20
