#!/bin/sh
# SPDX-License-Identifier: MIT
# Draws the program's pictures with ImageMagick; run it here after a change
# and commit the PNGs it writes.  Metadata is stripped so that a rerun gives
# the same files.
set -eu
cd "$(dirname "$0")"

out() { echo "-strip -define png:exclude-chunks=date,time"; }

# The About window's logo, 320 x 240, in 5-5-5 colour depth (posterize 32
# keeps 5 bits per channel).  The band at y 56..73
# stays plain for the two links, the bottom left for the "Ok" button.
convert -size 320x240 gradient:'#fbf8ef'-'#dbe5f1' \
    -fill '#1b365d' -font DejaVu-Sans-Bold -pointsize 34 -annotate +14+42 'Zorvane' \
    -fill '#5b6b8a' -font DejaVu-Sans -pointsize 11 -annotate +176+40 'HTML for Cyrillic' \
    -stroke '#8a8a2a' -strokewidth 2 -draw 'line 14,50 306,50' -stroke none \
    -fill '#10243f' -draw 'roundrectangle 203,91 305,193 12,12' \
    -fill '#1b365d' -draw 'roundrectangle 200,88 302,190 12,12' \
    -gravity center -fill '#ffffff' -font DejaVu-Serif-Bold -pointsize 62 -annotate +91+10 'Ж' \
    -fill '#c9c97a' -font DejaVu-Sans-Mono-Bold -pointsize 12 -annotate +91+55 '&#1046;' \
    -gravity NorthWest \
    -fill '#2b2b2b' -font DejaVu-Sans-Mono -pointsize 15 \
    -annotate +18+96 'Ж  →  &#1046;' \
    -annotate +18+120 'я  →  &#x44F;' \
    -annotate +18+144 'ё  →  &#1105;' \
    -fill '#5b6b8a' -font DejaVu-Sans -pointsize 11 -annotate +150+212 'Windows-1251 → HTML' \
    +dither -posterize 32 $(out) PNG24:logo.png

# Tool-bar pictures, 16 x 16, drawn pixel by pixel without smoothing.
icon() { convert -size 16x16 xc:none +antialias "$@"; }

# A floppy disk: blue body, metal shutter, white label.
icon -fill '#2a4f9a' -stroke '#14285a' -draw 'polygon 1,1 13,1 14,2 14,14 1,14' \
    -stroke none -fill '#c8ccd4' -draw 'rectangle 4,1 11,5' \
    -fill '#2a4f9a' -draw 'rectangle 9,2 10,4' \
    -fill '#ffffff' -draw 'rectangle 3,8 12,14' \
    -fill '#9aa3b5' -draw 'line 4,10 11,10' -draw 'line 4,12 11,12' \
    $(out) PNG32:save.png

# An open folder: the back with its tab, the front flap tilted open.
icon -fill '#c8951e' -stroke '#7a5608' -draw 'polygon 1,3 6,3 7,5 13,5 13,13 1,13' \
    -fill '#f4cc4a' -draw 'polygon 4,7 15,7 13,13 1,13' \
    $(out) PNG32:open.png

# A clipboard with a sheet laid on it.
icon -fill '#a8743a' -stroke '#5e3d17' -draw 'rectangle 1,2 11,14' \
    -stroke none -fill '#c8ccd4' -draw 'rectangle 4,1 8,3' \
    -fill '#6b6f78' -draw 'rectangle 5,1 7,1' \
    -fill '#ffffff' -stroke '#5c6270' -draw 'rectangle 6,5 14,15' -stroke none \
    -fill '#7d8494' -draw 'line 8,8 12,8' -draw 'line 8,10 12,10' -draw 'line 8,12 11,12' \
    $(out) PNG32:paste.png

# Scissors: two blades crossing at the pivot, two finger rings below.
icon -stroke '#5c6270' -fill none -draw 'line 5,9 10,1' -draw 'line 10,9 5,1' \
    -stroke '#2b2f38' -draw 'line 6,9 10,2' -draw 'line 9,9 5,2' \
    -stroke '#b0262a' -draw 'polygon 3,10 5,10 6,11 6,13 5,14 3,14 2,13 2,11' \
    -draw 'polygon 10,10 12,10 13,11 13,13 12,14 10,14 9,13 9,11' \
    -stroke none -fill '#2b2f38' -draw 'point 7,5' -draw 'point 8,5' \
    $(out) PNG32:cut.png

# Two sheets, one over the other.
icon -fill '#ffffff' -stroke '#7d8494' -draw 'rectangle 1,1 9,11' \
    -stroke none -fill '#aab0bd' -draw 'line 3,4 7,4' -draw 'line 3,6 7,6' \
    -fill '#ffffff' -stroke '#3d4352' -draw 'rectangle 6,5 14,15' \
    -stroke none -fill '#6b7282' -draw 'line 8,8 12,8' -draw 'line 8,10 12,10' -draw 'line 8,12 12,12' \
    $(out) PNG32:copy.png

# The result copied: a sheet behind a navy one in the program icon's colours.
icon -fill '#ffffff' -stroke '#7d8494' -draw 'rectangle 1,1 9,11' \
    -stroke none -fill '#aab0bd' -draw 'line 3,4 7,4' -draw 'line 3,6 7,6' \
    -fill '#1b365d' -stroke '#10243f' -draw 'rectangle 6,5 14,15' \
    -stroke none -fill '#d8d87a' -draw 'line 8,8 12,8' -draw 'line 8,10 12,10' -draw 'line 8,12 12,12' \
    $(out) PNG32:copy_result.png

# The program icon: a white Ж on a navy tile, an olive "&#" in its corner.
convert -size 64x64 xc:none \
    -fill '#1b365d' -draw 'roundrectangle 2,2 61,61 11,11' \
    -fill '#ffffff' -font DejaVu-Serif-Bold -pointsize 46 -gravity center -annotate +0+3 'Ж' \
    -fill '#d8d87a' -font DejaVu-Sans-Mono-Bold -pointsize 12 -gravity NorthWest -annotate +7+3 '&#' \
    $(out) PNG32:zorvane.png
