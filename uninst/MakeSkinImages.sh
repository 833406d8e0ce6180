#!/bin/sh
# Draws the images of the uninstaller window into skins/Uninst with
# ImageMagick, so the skin can be regenerated and restyled from one place.
# The banner is a narrow strip the layout stretches, which keeps the skin small.
# Run from anywhere: sh uninst/MakeSkinImages.sh
set -eu
cd "$(dirname "$0")/../skins/Uninst"

blue='#408CFF'; orange='#FF8A1F'; orangeHot='#FF9D45'

# -strip leaves no time stamps, so a second run gives the same bytes.
im() { convert "$@" -strip "$out"; }

out=main_bg.png; im -size 8x280 gradient:'#2F7DF6'-'#7DB9FF'

out=btn_primary.png;       im -size 24x24 xc:none -fill $orange -draw 'roundrectangle 0,0 23,23 8,8'
out=btn_primary_hot.png;   im -size 24x24 xc:none -fill $orangeHot -draw 'roundrectangle 0,0 23,23 8,8'
out=btn_secondary.png;     im -size 24x24 xc:none -fill '#FFFFFF' -stroke $blue -draw 'roundrectangle 0,0 23,23 8,8'
out=btn_secondary_hot.png; im -size 24x24 xc:none -fill '#EAF3FF' -stroke $blue -draw 'roundrectangle 0,0 23,23 8,8'

out=progress_back.png; im -size 12x12 xc:none -fill '#DCE6F2' -draw 'roundrectangle 0,0 11,11 5,5'
out=progress_fore.png; im -size 12x12 xc:none -fill $blue -draw 'roundrectangle 0,0 11,11 5,5'

out=btn_close.png;     im -size 24x24 xc:none -stroke '#FFFFFF' -strokewidth 2 -draw 'line 7,7 17,17' -draw 'line 17,7 7,17'
out=btn_close_hot.png; im -size 24x24 xc:'#E81123' -stroke '#FFFFFF' -strokewidth 2 -draw 'line 7,7 17,17' \
    -draw 'line 17,7 7,17'

# The product's picture tile, large on the banner.
out=banner_logo.png; im -size 72x72 xc:none -fill '#FFFFFF' -draw 'roundrectangle 2,2 69,69 16,16' \
    -fill '#7DB9FF' -draw 'polygon 16,54 32,28 42,42 48,34 60,54' -fill '#FFD24A' -draw 'circle 50,22 55,22'

# The program icon: the product's picture tile with a minus badge.
out=icon.png; im -size 32x32 xc:none -fill '#2F7DF6' -draw 'roundrectangle 1,1 30,30 7,7' \
    -fill '#FFFFFF' -draw 'polygon 6,23 12,13 16,19 18,16 23,23' -fill '#FFD24A' -draw 'circle 19,10 21,10' \
    -fill '#E8453C' -draw 'circle 24,24 31,24' -stroke '#FFFFFF' -strokewidth 2 -draw 'line 21,24 27,24'
