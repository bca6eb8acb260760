#!/usr/bin/env bash
# What a speech recogniser hears in the pack's instruction and girl voices: for each one, in
# how many of N decodings (each with fresh dither, as sox converts to 16 kHz) it hears the
# key word, and one decoding as text. GAIN (dB) plays the files quieter or louder first;
# this recogniser hears quiet speech better, so compare packs at the same GAIN.
#
#     scripts/recognise-voices.sh [PACK] [N] [GAIN]     (defaults: build/assets 10 0)
#
# Needs Debian's pocketsphinx and pocketsphinx-en-us (not part of the build or the tests).
set -euo pipefail
PACK=${1:-build/assets}; N=${2:-10}; GAIN=${3:-0}
if ! command -v pocketsphinx_continuous >/dev/null 2>&1; then
  echo "recognise-voices: pocketsphinx is not installed (apt-get install pocketsphinx pocketsphinx-en-us)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
while IFS='|' read -r file word; do
  hits=0 heard=""
  for _ in $(seq "$N"); do
    sox "$PACK/$file" -r 16000 -c 1 -b 16 "$tmp/in.wav" gain "$GAIN" 2>/dev/null
    heard=$(pocketsphinx_continuous -infile "$tmp/in.wav" -logfn /dev/null 2>/dev/null | tr '\n' ' ')
    [[ "$heard" == *"$word"* ]] && hits=$((hits + 1))
  done
  printf '%-14s %3d/%d  %s\n' "$word" "$hits" "$N" "$heard"
done <<'LIST'
PICK THE GLOVES TO COLLECT THE GARBAGE AND THROW THEM INTO THE DUSTBIN .mp3|gloves
NOW USE THE BROOM AND CLEAN THE FLOOR .mp3|broom
PICK THE GLASS CLEANER AND CLEAN THE WINDOW .mp3|glass cleaner
USE THE QUEEGEE AND MAKE THE GLASS SHINY.mp3|squeegee
PICK THE WEB DUSTER AND REMOVE THE SPIDER WEBS .mp3|web duster
TAP ON THE BALLOONS TO POP THEM .mp3|balloons
Girl_1_Tap.mp3|tickles
Girl_2_Tap.mp3|hello there
LIST
