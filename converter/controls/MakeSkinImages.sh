#!/bin/sh
# Draws the loading animation's twelve frames (ping_loading/1.png .. 12.png,
# matching the layout pattern "ping_loading\%d.png|12") and the settings
# dialog's images (setting_*.png) into skins/Pictavo with ImageMagick, so they
# can be regenerated and restyled from one place. Output is byte-for-byte
# reproducible. Run from anywhere: sh converter/controls/MakeSkinImages.sh
set -eu
out="$(cd "$(dirname "$0")/../../skins/Pictavo" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

blue='#408CFF'; blueHot='#5C9DFF'; bluePushed='#2F74DB'; grey='#8A919C'; line='#D0D4DA'

# PNGs without time stamps, so a second run gives the same bytes.
save() { convert "$1" -define png:exclude-chunks=date,time +set date:create +set date:modify "$2"; }

# Loading spinner: twelve dots on a ring; frame n has its brightest dot at
# position n (clockwise from the top) and a fading tail behind it.
mkdir -p "$out/ping_loading"
n=1
while [ "$n" -le 12 ]; do
    draw=""
    k=0
    while [ "$k" -lt 12 ]; do
        age=$(( (n - 1 - k + 12) % 12 ))
        alpha=$(awk "BEGIN { printf \"%.2f\", 1 - $age / 13 }")
        x=$(awk "BEGIN { printf \"%.1f\", 20 + 14 * sin($k * 3.14159265 / 6) }")
        y=$(awk "BEGIN { printf \"%.1f\", 20 - 14 * cos($k * 3.14159265 / 6) }")
        r=$(awk "BEGIN { printf \"%.1f\", $x + 3 }")
        draw="$draw fill rgba(64,140,255,$alpha) circle $x,$y $r,$y"
        k=$((k + 1))
    done
    convert -size 40x40 xc:none -draw "$draw" "$tmp/frame.png"
    save "$tmp/frame.png" "$out/ping_loading/$n.png"
    n=$((n + 1))
done

# Settings dialog: close icon, the link between width and height, slider
# parts and the OK button.
cross() { # name colour
    convert -size 20x20 xc:none -stroke "$2" -strokewidth 2 -draw "line 5,5 14,14 line 14,5 5,14" "$tmp/c.png"
    save "$tmp/c.png" "$out/$1"
}
cross setting_close.png "$grey"
cross setting_close_hot.png "$blue"

convert -size 18x24 xc:none -stroke "$grey" -strokewidth 1.5 -fill none \
    -draw "roundrectangle 2,8 9,15 3,3 roundrectangle 8,8 15,15 3,3" "$tmp/l.png"
save "$tmp/l.png" "$out/setting_link.png"

bar() { # name colour
    convert -size 100x4 xc:none -fill "$2" -draw "roundrectangle 0,0 99,3 2,2" "$tmp/b.png"
    save "$tmp/b.png" "$out/$1"
}
bar setting_slider_bg.png "$line"
bar setting_slider_fore.png "$blue"

thumb() { # name colour
    convert -size 13x13 xc:none -fill white -stroke "$2" -strokewidth 2 -draw "circle 6,6 6,1" "$tmp/t.png"
    save "$tmp/t.png" "$out/$1"
}
thumb setting_slider_thumb.png "$blue"
thumb setting_slider_thumb_hot.png "$blueHot"

button() { # name colour
    convert -size 40x30 xc:none -fill "$2" -draw "roundrectangle 0,0 39,29 4,4" "$tmp/o.png"
    save "$tmp/o.png" "$out/$1"
}
button setting_btn_ok.png "$blue"
button setting_btn_ok_hot.png "$blueHot"
button setting_btn_ok_pushed.png "$bluePushed"
