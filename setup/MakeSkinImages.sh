#!/bin/sh
# Draws the images of the installer window into skins/Setup with ImageMagick,
# so the skin can be regenerated and restyled from one place. Backgrounds are
# narrow strips the layout stretches, which keeps the skin small.
# Run from anywhere: sh setup/MakeSkinImages.sh
set -eu
cd "$(dirname "$0")/../skins/Setup"

blue='#408CFF'; orange='#FF8A1F'; orangeHot='#FF9D45'; disabled='#C8CCD2'; grey='#8A94A3'

# -strip leaves no time stamps, so a second run gives the same bytes.
im() { convert "$@" -strip "$out"; }

out=main_bg.png;     im -size 8x260 gradient:'#2F7DF6'-'#6FB2FF' +dither -colors 64 -type Palette
out=install_bg.png;  im -size 8x360 gradient:'#EAF3FF'-'#FFFFFF' +dither -colors 32 -type Palette
out=bottom.png;      im -size 8x57 xc:'#F4F6F9' -fill '#DDE2E8' -draw 'line 0,0 7,0' -type Palette

for pair in btn_install:$orange btn_install_hot:$orangeHot btn_install_disabled:$disabled; do
    out=${pair%%:*}.png; im -size 24x24 xc:none -fill "${pair#*:}" -draw 'roundrectangle 0,0 23,23 8,8'
done
out=btn_secondary.png;     im -size 24x24 xc:none -fill '#FFFFFF' -stroke $blue -draw 'roundrectangle 0,0 23,23 6,6'
out=btn_secondary_hot.png; im -size 24x24 xc:none -fill '#EAF3FF' -stroke $blue -draw 'roundrectangle 0,0 23,23 6,6'

out=extend.png; im -size 24x24 xc:none -stroke $grey -strokewidth 2 -fill none -draw 'polyline 6,9 12,15 18,9'
out=shrink.png; im -size 24x24 xc:none -stroke $grey -strokewidth 2 -fill none -draw 'polyline 6,15 12,9 18,15'

out=check.png;     im -size 16x16 xc:none -fill '#FFFFFF' -stroke '#A0A8B4' -draw 'roundrectangle 1,1 14,14 3,3'
out=check_sel.png; im -size 16x16 xc:none -fill $blue -stroke $blue -draw 'roundrectangle 1,1 14,14 3,3' \
    -stroke '#FFFFFF' -strokewidth 2 -fill none -draw 'polyline 4,8 7,11 12,5'

out=progress_back.png; im -size 12x12 xc:none -fill '#DCE6F2' -draw 'roundrectangle 0,0 11,11 5,5'
out=progress_fore.png; im -size 12x12 xc:none -fill $blue -draw 'roundrectangle 0,0 11,11 5,5'

out=btn_min.png;       im -size 24x24 xc:none -stroke '#FFFFFF' -strokewidth 2 -draw 'line 6,12 18,12'
out=btn_min_hot.png;   im -size 24x24 xc:'#33FFFFFF' -stroke '#FFFFFF' -strokewidth 2 -draw 'line 6,12 18,12'
out=btn_close.png;     im -size 24x24 xc:none -stroke '#FFFFFF' -strokewidth 2 -draw 'line 7,7 17,17' -draw 'line 17,7 7,17'
out=btn_close_hot.png; im -size 24x24 xc:'#E81123' -stroke '#FFFFFF' -strokewidth 2 -draw 'line 7,7 17,17' \
    -draw 'line 17,7 7,17'

out=edit_bg.png; im -size 12x12 xc:'#FFFFFF' -stroke '#C9D1DB' -fill none -draw 'rectangle 0,0 11,11'

# The program icon: a picture (hills and a sun) on a blue tile.
out=icon.png; im -size 32x32 xc:none -fill '#2F7DF6' -draw 'roundrectangle 1,1 30,30 7,7' \
    -fill '#FFFFFF' -draw 'polygon 8,23 14,13 18,19 20,16 25,23' -fill '#FFD24A' -draw 'circle 21,10 23,10'
