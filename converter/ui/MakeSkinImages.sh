#!/bin/sh
# Draws the images of the converter's main window, row and toast into
# skins/Pictavo with ImageMagick, so the skin can be regenerated and restyled
# from one place. Run from anywhere: sh converter/ui/MakeSkinImages.sh
set -eu
out="$(cd "$(dirname "$0")/../../skins/Pictavo" && pwd)"
cd "$out"

blue='#408CFF'; blueHot='#5C9DFF'; bluePushed='#2F74DB'
grey='#8A919C'; greyHot='#408CFF'; line='#D0D4DA'; red='#F05A5A'

# PNGs without time stamps, so a second run gives the same bytes.
im() { convert "$@"; }
save() { convert "$1" -define png:exclude-chunks=date,time +set date:create +set date:modify "$2"; rm -f "$1"; }

rounded() { # name width height radius fill [stroke]
    stroke=${6:-none}
    im -size "$2x$3" xc:none -fill "$5" -stroke "$stroke" -strokewidth 1 \
        -draw "roundrectangle 0.5,0.5 $(($2-1)).5,$(($3-1)).5 $4,$4" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "$1"
}
rounded_fill() { # name width height radius fill (stroke = fill)
    rounded "$1" "$2" "$3" "$4" "$5" "$5"
}

# Buttons: filled primary, outlined secondary; normal, hot, pushed.
rounded_fill btn_primary.png 40 36 4 "$blue"
rounded_fill btn_primary_hot.png 40 36 4 "$blueHot"
rounded_fill btn_primary_pushed.png 40 36 4 "$bluePushed"
rounded btn_secondary.png 40 36 4 '#FFFFFF' "$blue"
rounded btn_secondary_hot.png 40 36 4 '#EEF4FF' "$blue"
rounded btn_secondary_pushed.png 40 36 4 '#DCE8FF' "$bluePushed"
# The red cancel button that replaces start while a tab converts.
rounded_fill btn_cancel.png 40 36 4 "$red"
rounded_fill btn_cancel_hot.png 40 36 4 '#F47474'
rounded_fill btn_cancel_pushed.png 40 36 4 '#D94444'

# Toast: a dark rounded box.
rounded_fill tips_bg.png 20 20 5 '#E0202020'

# Tabs: a blue bar under the selected one, a light one under a hovered one.
im -size 40x44 xc:none -fill "$blue" -draw "rectangle 8,40 31,43" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png tab_selected.png
im -size 40x44 xc:none -fill '#B8D3FF' -draw "rectangle 8,41 31,43" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png tab_hot.png

# Radio buttons.
im -size 16x16 xc:none -fill white -stroke '#B5BBC4' -draw "circle 7.5,7.5 7.5,1" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png radio.png
im -size 16x16 xc:none -fill white -stroke "$blue" -draw "circle 7.5,7.5 7.5,1" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png radio_hot.png
im -size 16x16 xc:none -fill white -stroke "$blue" -strokewidth 1 -draw "circle 7.5,7.5 7.5,1" \
    -fill "$blue" -stroke none -draw "circle 7.5,7.5 7.5,4" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png radio_selected.png

# Progress bar: a light track and a blue fill, both rounded.
rounded_fill progress_bg.png 20 10 5 '#E6EAF0'
rounded_fill progress_fore.png 20 10 5 "$blue"

# Combo box frame and its arrow.
rounded combo.png 40 32 4 '#FFFFFF' "$line"
rounded combo_hot.png 40 32 4 '#FFFFFF' "$blue"
im -size 10x6 xc:none -fill "$grey" -draw "polygon 0,0 9,0 4.5,5" /tmp/pictavo-$$.png; save /tmp/pictavo-$$.png combo_arrow.png

# Title bar: logo and the window buttons.
im -size 28x28 xc:none -fill "$blue" -draw "roundrectangle 0,0 27,27 6,6" \
    -fill white -draw "polygon 5,21 11,12 15,17 18,14 23,21" -draw "circle 19,8 19,5.5" /tmp/pictavo-$$.png
save /tmp/pictavo-$$.png logo.png
for state in normal hot; do
    colour="$grey"; suffix=""
    [ "$state" = hot ] && { colour='#333333'; suffix="_hot"; }
    im -size 24x24 xc:none -stroke "$colour" -strokewidth 2 -draw "line 6,12 18,12" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "title_min$suffix.png"
    im -size 24x24 xc:none -stroke "$colour" -strokewidth 2 -draw "line 7,7 17,17" -draw "line 17,7 7,17" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "title_close$suffix.png"
done

# Drag hint over an empty list: a dashed drop box with an arrow into it.
im -size 120x96 xc:none -fill '#F4F8FF' -stroke '#9EC2FF' -strokewidth 2 \
    -draw "stroke-dasharray 8 5 roundrectangle 2,14 117,93 10,10" \
    -stroke none -fill "$blue" -draw "polygon 60,26 78,48 66,48 66,70 54,70 54,48 42,48" \
    -draw "roundrectangle 36,76 84,81 2,2" /tmp/pictavo-$$.png
save /tmp/pictavo-$$.png drag_hint.png

# Row buttons, 32 x 32: open folder, view, settings, delete; grey, blue when hot.
for state in normal hot; do
    colour="$grey"; suffix=""
    [ "$state" = hot ] && { colour="$greyHot"; suffix="_hot"; }
    im -size 32x32 xc:none -fill none -stroke "$colour" -strokewidth 2 \
        -draw "polyline 7,11 7,23 25,23 25,13 15,13 13,10 7,10 7,11" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "op_folder$suffix.png"
    im -size 32x32 xc:none -fill none -stroke "$colour" -strokewidth 2 \
        -draw "ellipse 16,16 10,6 0,360" -fill "$colour" -draw "circle 16,16 16,13" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "op_scan$suffix.png"
    im -size 32x32 xc:none -fill none -stroke "$colour" -strokewidth 2 \
        -draw "circle 16,16 16,12" \
        -draw "line 16,6 16,9" -draw "line 16,23 16,26" -draw "line 6,16 9,16" -draw "line 23,16 26,16" \
        -draw "line 9,9 11,11" -draw "line 21,21 23,23" -draw "line 23,9 21,11" -draw "line 9,23 11,21" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "op_setting$suffix.png"
    im -size 32x32 xc:none -fill none -stroke "$colour" -strokewidth 2 \
        -draw "line 8,10 24,10" -draw "line 13,10 13,7" -draw "line 13,7 19,7" -draw "line 19,7 19,10" \
        -draw "polyline 10,10 11,25 21,25 22,10" -draw "line 14,14 14,21" -draw "line 18,14 18,21" /tmp/pictavo-$$.png
    save /tmp/pictavo-$$.png "op_del$suffix.png"
done

# The converter's program icon (window and tray).
im -size 64x64 xc:none -fill "$blue" -draw "roundrectangle 0,0 63,63 14,14" \
    -fill white -draw "polygon 12,48 26,28 35,39 42,32 53,48" -draw "circle 44,18 44,12" /tmp/pictavo-$$.png
save /tmp/pictavo-$$.png icon.png

# Web page could not load: a broken link in a circle.
im -size 120x96 xc:none -fill '#F4F6F9' -stroke '#C9CED6' -strokewidth 2 -draw "circle 60,48 60,8" \
    -stroke '#9AA1AB' -strokewidth 4 -draw "line 60,26 60,54" -draw "point 60,68" \
    -fill '#9AA1AB' -stroke none -draw "circle 60,68 60,65" /tmp/pictavo-$$.png
save /tmp/pictavo-$$.png load_error.png

# User center: a white rounded panel over the window's grey, the picture shown
# before an account has one of its own, and the sign-out button.
rounded mycenter_bg.png 20 20 5 '#FFFFFF' "$line"
im -size 56x56 xc:none -fill '#DDE3EA' -draw "circle 27.5,27.5 27.5,0.5" \
    -fill '#A9B4C2' -draw "circle 27.5,21 27.5,12" -draw "ellipse 27.5,46 16,11 180,360" /tmp/pictavo-$$.png
save /tmp/pictavo-$$.png default_title.png
rounded btn_logout.png 56 24 4 '#FFFFFF' "$line"
rounded btn_logout_hover.png 56 24 4 '#EEF4FF' "$blue"
