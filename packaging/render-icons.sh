#!/usr/bin/env bash
# Renders packaging/icons/velt.svg into the PNG sizes that are committed beside it.
# Run after changing the SVG (needs Debian's librsvg2-bin); the build itself needs no SVG tool.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" velt.svg -o "velt-$size.png"
done
