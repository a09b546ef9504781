#!/bin/sh
# Renders velmora.svg into the hicolor icon theme's sizes under OUT (default: packaging/icons),
# as hicolor/<size>x<size>/apps/velmora.png (the package installs the SVG itself as the scalable
# icon).
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/icons}
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$out/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$here/velmora.svg" \
    -o "$out/hicolor/${size}x${size}/apps/velmora.png"
done
