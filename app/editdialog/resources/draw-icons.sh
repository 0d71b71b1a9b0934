#!/bin/sh
# Draws the edit dialog's button icons and its pass mark with ImageMagick.
# Each icon comes in the normal colour and a grey one for disabled buttons.
# Run from this folder; the pictures are committed, so the build needs no
# ImageMagick.
set -e
out=Skins/CImageProcessDialog5/Common
mkdir -p "$out"
draw() { # name colour draw-commands...
  name=$1; colour=$2; shift 2
  convert -size 48x48 xc:none -fill "$colour" -stroke "$colour" "$@" "$out/$name.png"
}
for variant in normal disabled; do
  if [ $variant = normal ]; then c='#1d3b5c'; s=''; else c='#a8adb3'; s='_dis'; fi
  draw arrow_up$s "$c" -draw 'polygon 24,8 42,34 6,34'
  draw arrow_down$s "$c" -draw 'polygon 24,40 42,14 6,14'
  draw arrow_left$s "$c" -draw 'polygon 8,24 34,6 34,42'
  draw arrow_right$s "$c" -draw 'polygon 40,24 14,6 14,42'
  draw plus$s "$c" -draw 'rectangle 8,20 40,28' -draw 'rectangle 20,8 28,40'
  draw minus$s "$c" -draw 'rectangle 8,20 40,28'
  draw rotate_left$s "$c" -fill none -strokewidth 5 -draw 'arc 10,10 38,38 200,470' \
       -fill "$c" -strokewidth 1 -draw 'polygon 4,20 18,20 11,30'
  draw rotate_right$s "$c" -fill none -strokewidth 5 -draw 'arc 10,10 38,38 70,340' \
       -fill "$c" -strokewidth 1 -draw 'polygon 30,20 44,20 37,30'
  draw save$s "$c" -draw 'rectangle 8,8 40,40' -fill white -stroke white -draw 'rectangle 14,10 34,20' \
       -draw 'rectangle 16,28 32,38'
done
# The pass mark: a red stamp laid over the picture of a passed picture.
convert -size 480x480 xc:none -fill none -stroke '#d01818c0' -strokewidth 14 \
  -draw 'roundrectangle 60,170 420,310 24,24' -strokewidth 1 -fill '#d01818c0' \
  -draw 'polygon 110,200 140,200 140,280 110,280' -draw 'polygon 140,200 175,200 175,240 140,240' \
  -fill none -stroke '#d01818c0' -strokewidth 26 -draw 'line 205,280 240,200' -draw 'line 240,200 275,280' \
  -draw 'line 218,252 262,252' -draw 'line 330,205 300,205' -draw 'line 300,205 300,240' \
  -draw 'line 300,240 330,240' -draw 'line 330,240 330,275' -draw 'line 330,275 300,275' \
  -draw 'line 385,205 355,205' -draw 'line 355,205 355,240' -draw 'line 355,240 385,240' \
  -draw 'line 385,240 385,275' -draw 'line 385,275 355,275' "$out/pass.PNG"
# The low-resolution warning shown over the view, the pool's poor-resolution
# mark at a larger size: a red triangle with a white exclamation mark.
convert -size 40x36 xc:none -fill '#e62828' -stroke none -draw 'polygon 20,1 39,35 1,35' \
  -fill white -draw 'roundrectangle 18,11 22,25 2,2' -draw 'circle 20,30 20,28' "$out/lowres.png"
