#!/bin/sh
# Runs a Rietveld analysis with KELMOR for NORIX, then shows the pattern.
#
#   KELMOR.sh <input file> <KELMOR program> <viewer program>
#
# NORIX writes the input (".ins") and starts this script without waiting.
# KELMOR is run in the input's folder with the input's base name; when it
# leaves a pattern file ("<name>.gpd") the viewer is started on it. Every
# argument is used as one word, so paths may hold blanks.
input="$1"
kelmor="$2"
viewer="$3"
if [ -z "$input" ] || [ ! -r "$input" ]; then
  echo "KELMOR.sh: cannot read the input file '$input'" >&2
  exit 2
fi
if [ -z "$kelmor" ] || ! command -v -- "$kelmor" > /dev/null 2>&1; then
  echo "KELMOR.sh: the KELMOR program '$kelmor' was not found" >&2
  exit 127
fi
folder=$(dirname -- "$input")
name=$(basename -- "$input" .ins)
cd -- "$folder" || exit 2
"$kelmor" "$name" || exit $?
if [ -n "$viewer" ] && [ -f "$name.gpd" ] && command -v -- "$viewer" > /dev/null 2>&1; then
  exec "$viewer" "$name.gpd"
fi
