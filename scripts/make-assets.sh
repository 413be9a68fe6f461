#!/usr/bin/env bash
# Draws every picture of the program and composes the reminder music from scratch.
# Needs Debian's imagemagick, sox, lame and fonts-wqy-zenhei; re-running replaces the files.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PIC="$ROOT/resources/pictures"
MUS="$ROOT/resources/music"
# Debian's own ImageMagick, whatever else sits earlier on PATH.
CONVERT=/usr/bin/convert
PY=/usr/bin/python3
FONT=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc

for tool in "$CONVERT" /usr/bin/sox /usr/bin/lame "$PY"; do
  if [[ ! -x $tool ]]; then
    echo "make-assets: $tool is missing (apt-get install imagemagick sox lame python3)" >&2
    exit 1
  fi
done
if [[ ! -f $FONT ]]; then
  echo "make-assets: $FONT is missing (apt-get install fonts-wqy-zenhei)" >&2
  exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$PIC" "$MUS"

# The skin's palette: title strip, window background, warm accent, ink.
STRIP='#2f6690'
WINDOW_BG='#f3f6f9'
ACCENT='#f2a541'
INK='#1f3b57'

# PNGs without time stamps or text chunks, so that a re-run gives the same bytes.
png_out() { # output, then the drawing arguments
  local out=$1
  shift
  "$CONVERT" "$@" -strip -define png:exclude-chunks=date,time,tEXt,zTXt "PNG32:$out"
}

# --- frame buttons: 30 x 30, drawn at 4x and box-averaged down ---------------------------

glyph_min='rectangle 40,60 79,63'
glyph_max='rectangle 40,40 79,43 rectangle 40,76 79,79 rectangle 40,44 43,75 rectangle 76,44 79,75'
glyph_close='stroke-linecap round stroke-width 5.5 line 42,42 78,78 line 78,42 42,78'

make_button() { # name glyph-mvg antialias(0/1) state
  local name=$1 glyph=$2 smooth=$3 state=$4
  local back='' glyph_fill='white'
  case "$state:$name" in
    hover:close) back="fill '#d9534f' roundrectangle 8,8 111,111 16,16" ;;
    pressed:close) back="fill '#b23632' roundrectangle 8,8 111,111 16,16" ;;
    hover:*) back="fill 'rgba(255,255,255,0.22)' roundrectangle 8,8 111,111 16,16" ;;
    pressed:*) back="fill 'rgba(10,30,50,0.30)' roundrectangle 8,8 111,111 16,16" ;;
    disabled:*) glyph_fill='rgba(255,255,255,0.35)' ;;
  esac
  local aa='+antialias'
  [[ $smooth == 1 ]] && aa='-antialias'
  local args=(-size 120x120 xc:none)
  [[ -n $back ]] && args+=(-antialias -draw "$back")
  args+=("$aa" -fill "$glyph_fill" -stroke none)
  if [[ $name == close ]]; then
    args+=(-stroke "$glyph_fill" -fill none)
  fi
  args+=(-draw "$glyph" -scale 30x30)
  png_out "$PIC/frame-$name-$state.png" "${args[@]}"
}

for state in normal hover pressed disabled; do
  make_button min "$glyph_min" 0 "$state"
  make_button max "$glyph_max" 0 "$state"
  make_button close "$glyph_close" 1 "$state"
done

# --- program icon: a little clock, 16 x 16 RGBA, drawn at 8x ----------------------------

png_out "$PIC/icon16.png" -size 128x128 xc:none -antialias \
  -fill "$ACCENT" -stroke none -draw 'circle 64,64 64,2' \
  -fill white -draw 'circle 64,64 64,15' \
  +antialias -fill "$INK" -draw 'rectangle 56,28 71,71 rectangle 56,56 99,71' \
  -filter Box -resize 16x16

# --- reminder window icon: a bell on the strip's colours, 48 x 48 JPEG, drawn at 4x ------

# The frame shades its strip from #3a7ca5 down to the strip colour and draws the icon at
# 16 x 16 in rows 7 to 22; the background follows that shading so that the square vanishes.
"$CONVERT" -size 192x192 'gradient:#3777a0-#326a95' -antialias \
  -fill 'rgba(255,255,255,0.14)' -draw 'circle 96,96 96,14' \
  -fill '#e79a2c' -stroke none \
  -draw 'path "M 96,34 C 62,34 52,62 52,92 L 50,122 C 48,132 40,136 36,142 L 156,142 C 152,136 144,132 142,122 L 140,92 C 140,62 130,34 96,34 Z"' \
  -fill '#f7c04f' \
  -draw 'path "M 96,40 C 66,40 58,64 58,92 L 56,122 C 55,130 49,134 46,138 L 146,138 C 143,134 137,130 136,122 L 134,92 C 134,64 126,40 96,40 Z"' \
  -fill 'rgba(255,255,255,0.55)' \
  -draw 'path "M 76,56 C 70,64 68,80 68,96 L 67,116 L 75,116 L 76,96 C 76,80 78,66 84,58 Z"' \
  -fill '#e79a2c' -draw 'roundrectangle 32,140 160,152 6,6' \
  -draw 'circle 96,30 96,20' \
  -fill '#f7c04f' -draw 'circle 96,160 96,148' \
  -fill none -stroke white -strokewidth 6 \
  -draw 'stroke-linecap round path "M 30,64 C 24,76 24,92 30,104" path "M 162,64 C 168,76 168,92 162,104"' \
  -filter Box -resize 48x48 -strip -sampling-factor 1x1 -quality 95 "JPEG:$PIC/reminder48.jpg"

# --- weekday group box: a very light gradient with a faint dot grid that tiles ---------

"$CONVERT" -size 48x48 'gradient:#fbfcfe-#e8f0f6' \
  -fill 'rgba(47,102,144,0.07)' -stroke none \
  -draw 'point 3,3 point 15,3 point 27,3 point 39,3 point 9,9 point 21,9 point 33,9 point 45,9
         point 3,15 point 15,15 point 27,15 point 39,15 point 9,21 point 21,21 point 33,21 point 45,21
         point 3,27 point 15,27 point 27,27 point 39,27 point 9,33 point 21,33 point 33,33 point 45,33
         point 3,39 point 15,39 point 27,39 point 39,39 point 9,45 point 21,45 point 33,45 point 45,45' \
  -strip -sampling-factor 1x1 -quality 95 "JPEG:$PIC/weekdays.jpg"

# --- support card: a decorative QR-style pattern on a rounded white card --------------
# The modules come from a fixed-seed generator; the pattern encodes nothing.

"$PY" - "$WORK/card.mvg" "$INK" "$STRIP" <<'EOF'
import sys
out, ink, strip = sys.argv[1], sys.argv[2], sys.argv[3]
N, M, OFF = 25, 32, 52          # modules, module size at 4x, quiet zone at 4x
seed = 20170421
def rnd():
    global seed
    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
    return seed >> 16
finder = lambda r, c: any(r0 <= r < r0 + 8 and c0 <= c < c0 + 8
                          for r0, c0 in ((0, 0), (0, N - 8), (N - 8, 0)))
centre = lambda r, c: 9 <= r <= 15 and 9 <= c <= 15
cmds = ["fill 'rgba(20,40,60,0.10)' roundrectangle 4,8 899,903 92,92",
        "fill white roundrectangle 2,2 901,897 88,88",
        f"fill '{ink}'"]
for r in range(N):
    for c in range(N):
        if finder(r, c) or centre(r, c):
            continue
        on = (c % 2 == 0) if r == 6 else (r % 2 == 0) if c == 6 else rnd() % 100 < 47
        if on:
            x, y = OFF + c * M, OFF + r * M
            cmds.append(f"roundrectangle {x + 2},{y + 2} {x + M - 3},{y + M - 3} 7,7")
for r0, c0 in ((0, 0), (0, N - 7), (N - 7, 0)):
    x, y = OFF + c0 * M, OFF + r0 * M
    s = 7 * M
    cmds.append(f"fill '{ink}' roundrectangle {x},{y} {x + s - 1},{y + s - 1} 40,40")
    cmds.append(f"fill white roundrectangle {x + M},{y + M} {x + s - M - 1},{y + s - M - 1} 26,26")
    cmds.append(f"fill '{strip}' roundrectangle {x + 2 * M},{y + 2 * M} {x + s - 2 * M - 1},{y + s - 2 * M - 1} 20,20")
# a small clock badge in the middle, as such codes often carry a logo
cx = cy = OFF + 12 * M + M // 2
cmds += [f"fill white roundrectangle {cx - 104},{cy - 104} {cx + 104},{cy + 104} 36,36",
         f"fill '{strip}' roundrectangle {cx - 88},{cy - 88} {cx + 88},{cy + 88} 28,28",
         f"fill white circle {cx},{cy} {cx},{cy - 62}",
         f"stroke '{strip}' stroke-width 13 stroke-linecap round",
         f"line {cx},{cy} {cx},{cy - 40}", f"line {cx},{cy} {cx + 30},{cy + 12}",
         "stroke none fill '#f2a541'", f"circle {cx},{cy} {cx},{cy - 10}"]
with open(out, "w") as f:
    f.write("\n".join(cmds) + "\n")
EOF
png_out "$PIC/support.png" -size 904x904 xc:none -antialias -draw "$(cat "$WORK/card.mvg")" \
  -filter Box -resize 226x226

# --- banner: sky, a clock face and the name, drawn for the 318 x 88 box at 4x ----------
# The picture box stretches the banner to fill its box, so it is drawn at the box's
# proportions and then squeezed into the stored 236 x 106.

W=1272 H=352 CX=182 CY=174 R=124
ticks=$(awk -v cx=$CX -v cy=$CY -v r=$R 'BEGIN {
  for (h = 0; h < 12; h++) {
    a = h * 3.14159265 / 6; long = (h % 3 == 0)
    r1 = r - (long ? 44 : 36); r2 = r - 24
    printf "stroke-width %d line %.1f,%.1f %.1f,%.1f\n", long ? 10 : 6,
      cx + r1 * sin(a), cy - r1 * cos(a), cx + r2 * sin(a), cy - r2 * cos(a)
  } }')
hand() { # angle-in-degrees length width
  awk -v cx=$CX -v cy=$CY -v d="$1" -v l="$2" -v w="$3" 'BEGIN {
    a = d * 3.14159265 / 180
    printf "stroke-width %d line %.1f,%.1f %.1f,%.1f\n", w,
      cx - 18 * sin(a), cy + 18 * cos(a), cx + l * sin(a), cy - l * cos(a) }'
}
"$CONVERT" \( -size ${W}x200 "gradient:$STRIP-#5a97c0" \) \
  \( -size ${W}x152 'gradient:#5a97c0-#bfe0ee' \) -append \
  \( -size ${W}x${H} xc:none -fill 'rgba(255,255,255,0.55)' -stroke none \
     -draw 'circle 760,84 760,58 circle 800,70 800,36 circle 846,82 846,56 roundrectangle 736,74 876,108 17,17' \
     -draw 'circle 1090,150 1090,132 circle 1120,140 1120,116 circle 1152,150 1152,132 roundrectangle 1074,140 1170,166 12,12' \
     -draw 'circle 470,46 470,30 circle 494,38 494,18 circle 520,46 520,30 roundrectangle 456,40 536,60 10,10' \
     -blur 0x2 \) -composite \
  -stroke none -fill 'rgba(255,255,255,0.10)' -draw "circle $CX,$CY $CX,$((CY - R - 40))" \
  -fill '#d7ecf5' -draw "path 'M 0,300 C 200,266 380,320 620,296 C 860,272 1040,318 1272,290 L 1272,352 L 0,352 Z'" \
  -fill "$WINDOW_BG" -draw "path 'M 0,326 C 260,306 520,344 780,322 C 980,306 1140,330 1272,318 L 1272,352 L 0,352 Z'" \
  \( -size ${W}x${H} xc:none -fill 'rgba(10,30,50,0.35)' -draw "circle $((CX + 6)),$((CY + 8)) $((CX + 6)),$((CY - R + 8))" -blur 0x8 \) -composite \
  -fill "$ACCENT" -draw "circle $CX,$CY $CX,$((CY - R))" \
  -fill white -draw "circle $CX,$CY $CX,$((CY - R + 14))" \
  -fill none -stroke "$STRIP" -draw "stroke-linecap round $ticks" \
  -stroke "$INK" -draw "stroke-linecap round $(hand -60 52 14) $(hand 60 80 9)" \
  -stroke '#e4572e' -draw "stroke-linecap round $(hand 200 88 4)" \
  -stroke none -fill "$ACCENT" -draw "circle $CX,$CY $CX,$((CY - 12))" \
  -font "$FONT" -gravity NorthWest \
  \( -size ${W}x${H} xc:none -fill 'rgba(15,40,65,0.45)' -font "$FONT" -pointsize 150 \
     -annotate +390+52 '溪禾定时器' -blur 0x6 \) -composite \
  -fill white -stroke white -strokewidth 3 -pointsize 150 -annotate +382+40 '溪禾定时器' -stroke none \
  -fill '#f4f9fc' -stroke '#f4f9fc' -strokewidth 1.5 -pointsize 50 -annotate +390+208 '定时关机 · 重启 · 休眠 · 提醒' -stroke none \
  -filter Lanczos -resize '236x106!' "$WORK/banner.png"
"$CONVERT" "$WORK/banner.png" -dither FloydSteinberg -colors 256 -type Palette \
  -compress None -strip "BMP3:$PIC/banner.bmp"

# --- reminder music: a soft pentatonic chime tune over low bell chords ------------------
# Each distinct pitch is synthesised once (a few sine partials, the higher ones dying
# sooner), then every note is that tone delayed to its beat; the mix gets a small room.

BEAT=0.79 # seconds, about 76 beats a minute
# beat pitch velocity; bars of four beats in C - Am - F - G
MELODY='
0 E5 .9   1 G5 .8   2 A5 .85  3 G5 .75
4 E5 .85  5 D5 .75  6 C5 .9
8 D5 .8   9 E5 .75  10 G5 .85 11 A5 .8
12 G5 .9  15 D5 .7
16 E5 .85 17 G5 .8  18 C6 .9  19 A5 .75
20 G5 .85 21 E5 .75 22 A5 .9
24 G5 .8  25 E5 .75 26 D5 .8  27 C5 .75
28 D5 .9
32 A5 .85 33 C6 .8  34 A5 .8  35 G5 .75
36 E5 .85 37 G5 .8  38 D5 .9
40 E5 .8  41 D5 .75 42 C5 .8  43 G4 .7
44 C5 .95 46 G5 .5  47 C6 .45
'
CHORDS='
0 C3 C4 E4 G4   4 A2 A3 C4 E4   8 F2 F3 A3 C4   12 G2 G3 B3 D4
16 C3 C4 E4 G4  20 A2 A3 C4 E4  24 F2 F3 A3 C4  28 G2 G3 B3 D4
32 F2 F3 A3 C4  36 G2 G3 B3 D4  40 C3 C4 E4 G4  44 C3 G3 C4 E4
'
freq() { # note name (C4 = middle C) -> Hz
  awk -v n="$1" 'BEGIN {
    split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
    for (i = 1; i <= 7; i++) if (substr(n, 1, 1) == names[i]) s = steps[i]
    printf "%.3f", 440 * 2 ^ ((s + 12 * (substr(n, 2) + 1) - 69) / 12) }'
}
SOX=(/usr/bin/sox -R -D)
RATE=44100
chime() { # note -> a bright tone that rings about four seconds
  local f out="$WORK/chime-$1.wav"
  [[ -f $out ]] && return
  f=$(freq "$1")
  "${SOX[@]}" -m \
    -v 0.62 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 4.5 sine $f fade l 0.006 4.5 4.49" \
    -v 0.22 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 2.2 sine $(awk -v f="$f" 'BEGIN{print f*2.001}') fade l 0.004 2.2 2.19 pad 0 2.3" \
    -v 0.08 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 0.9 sine $(awk -v f="$f" 'BEGIN{print f*3.01}') fade l 0.003 0.9 0.89 pad 0 3.6" \
    -v 0.03 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 0.35 sine $(awk -v f="$f" 'BEGIN{print f*5.43}') fade l 0.002 0.35 0.34 pad 0 4.15" \
    "$out"
}
bell() { # note -> a warm low tone with a slow swell, for the chords
  local f out="$WORK/bell-$1.wav"
  [[ -f $out ]] && return
  f=$(freq "$1")
  "${SOX[@]}" -m \
    -v 0.7 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 5 sine $f fade q 0.06 5 4.9" \
    -v 0.15 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p synth 2.5 sine $(awk -v f="$f" 'BEGIN{print f*2.002}') fade q 0.04 2.5 2.4 pad 0 2.5" \
    "$out"
}

inputs=()
while read -r beat note vel; do
  chime "$note"
  inputs+=(-v "$vel" "|/usr/bin/sox -R -D $WORK/chime-$note.wav -p pad $(awk -v b="$beat" -v t=$BEAT 'BEGIN{print b*t}')")
done < <(echo "$MELODY" | awk '{ for (i = 1; i + 2 <= NF; i += 3) print $i, $(i + 1), $(i + 2) }')
while read -r beat n1 n2 n3 n4; do
  for note in "$n1" "$n2" "$n3" "$n4"; do
    bell "$note"
  done
  at=$(awk -v b="$beat" -v t=$BEAT 'BEGIN{print b*t}')
  late=$(awk -v b="$beat" -v t=$BEAT 'BEGIN{print (b+2)*t}')
  inputs+=(-v 0.42 "|/usr/bin/sox -R -D $WORK/bell-$n1.wav -p pad $at")
  inputs+=(-v 0.20 "|/usr/bin/sox -R -D $WORK/bell-$n2.wav -p pad $at")
  inputs+=(-v 0.13 "|/usr/bin/sox -R -D $WORK/bell-$n3.wav -p pad $late")
  inputs+=(-v 0.13 "|/usr/bin/sox -R -D $WORK/bell-$n4.wav -p pad $late")
done < <(echo "$CHORDS" | awk '{ for (i = 1; i + 4 <= NF; i += 5) print $i, $(i + 1), $(i + 2), $(i + 3), $(i + 4) }')

# a silent bed sets the length, so that the room's tail is not cut before the fade
inputs+=(-v 1 "|/usr/bin/sox -R -D -n -r $RATE -c 1 -p trim 0 44")
"${SOX[@]}" -m "${inputs[@]}" -b 16 -c 2 "$WORK/tune.wav" \
  reverb 45 55 75 100 12 -3 trim 0 42 fade t 0 42 3 gain -n -3
/usr/bin/lame --quiet -b 128 --cbr -m j -q 2 --resample 44.1 \
  --id3v1-only --tt "Reminder chimes" --ta "xhtimer" --ty 2017 \
  "$WORK/tune.wav" "$WORK/waw.mp3"

# The stream carries its tags at its end only: an APE tag, then ID3v1 as the last 128 bytes.
"$PY" - "$WORK/waw.mp3" "$MUS/waw.mp3" <<'PYEOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:3] == b"ID3" or data[-128:-125] != b"TAG":
    sys.exit("make-assets: unexpected tags from lame")
audio, id3v1 = data[:-128], data[-128:]
items = [(b"Title", "Reminder chimes"), (b"Artist", "xhtimer"), (b"Album", "溪禾定时器"),
         (b"Year", "2017"), (b"Genre", "Ambient")]
body = b"".join(struct.pack("<II", len(v.encode()), 0) + k + b"\0" + v.encode()
                for k, v in items)
size = len(body) + 32  # items and footer, as APEv2 counts it
def frame(flags):
    return b"APETAGEX" + struct.pack("<IIII", 2000, size, len(items), flags) + b"\0" * 8
header = frame(0xA0000000)  # has a header, this is the header
footer = frame(0x80000000)  # has a header, this is the footer
with open(sys.argv[2], "wb") as out:
    out.write(audio + header + body + footer + id3v1)
PYEOF
# The program's own characters from the CJK face, as a small font of its own: start-up then
# reads a few pages of it instead of the whole system face. Any other text falls back to the
# system's fonts. The family is renamed, so that it never stands in for the full face.
FONTS="$ROOT/resources/fonts"
mkdir -p "$FONTS"
"$PY" - "$ROOT" "$FONT" "$FONTS/xh-zenhei.ttf" <<'PYEOF'
import glob, os, sys
from fontTools import subset
from fontTools.ttLib import TTFont
root, source, target = sys.argv[1:4]
chars = {chr(c) for c in range(0x20, 0x7F)}
for pattern in ("app/**/*.cpp", "app/**/*.h", "resources/layouts/*.json"):
    for name in glob.glob(os.path.join(root, pattern), recursive=True):
        chars |= {c for c in open(name, encoding="utf-8").read() if ord(c) >= 0x80}
options = subset.Options()
options.font_number = 0
options.name_IDs = ["*"]
options.notdef_outline = True
font = TTFont(source, fontNumber=0)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=[ord(c) for c in sorted(chars)])
subsetter.subset(font)
for record in font["name"].names:
    if record.nameID in (1, 3, 4, 6, 16):
        family = "XHZenHei" if record.nameID == 6 else "XH Zen Hei"
        record.string = family if record.nameID != 3 else "XH Zen Hei subset"
font.save(target)
PYEOF

echo "make-assets: pictures in $PIC, music in $MUS, font in $FONTS"
