#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick and writes them as 24-bit bitmaps, and the
# program's icon, into src/app/win32/pictures, where ravel.rc takes them from. Run it again after
# changing a drawing; the build itself only uses what it wrote.
#
# Each picture is written at three sizes, for windows shown at 100 %, 150 % and 200 % (96, 144 and
# 192 dots per inch): NAME.bmp, NAME_150.bmp and NAME_200.bmp; the program takes the smallest one
# that needs no enlarging. Each is drawn at four (the start-up window at two) times its 100 % size
# and scaled down, which smooths its edges. Edges that meet the window are the window's background
# colour, so the pictures sit on the dark pages without a frame.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/src/app/win32/pictures"
mkdir -p "$out"
bg='#151B1F'        # the window background, RGB(21, 27, 31)
blue='#0F6DC7'      # the highlight colour of the page labels
light='#ECECEC'     # the light text colour
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
latin=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
# Percent of the 100 % size, and the file name's ending for it.
scales=(100 150 200)
suffix() { [ "$1" = 100 ] || printf '_%s' "$1"; }
# A size in pixels at a scale: px SIZE PERCENT
px() { echo $(( ($1 * $2 + 50) / 100 )); }

# The cat of the help page, 100 x 100: a ginger cat's face.
cat_face() {
  convert -size 400x400 xc:"$bg" \
    -fill '#E8994A' -stroke '#B86A2A' -strokewidth 6 \
    -draw "polygon 78,200 104,44 196,128" -draw "polygon 322,200 296,44 204,128" \
    -stroke none -fill '#F2B4A8' -draw "polygon 104,160 116,84 168,130" -draw "polygon 296,160 284,84 232,130" \
    -fill '#E8994A' -stroke '#B86A2A' -strokewidth 6 -draw "ellipse 200,236 142,122 0,360" \
    -stroke none -fill '#C4702E' \
    -draw "roundrectangle 190,124 210,176 8,8" -draw "roundrectangle 156,132 172,168 7,7" \
    -draw "roundrectangle 228,132 244,168 7,7" \
    -draw "polygon 60,236 104,226 104,244" -draw "polygon 340,236 296,226 296,244" \
    -fill '#F6E3CF' -draw "ellipse 200,292 70,52 0,360" \
    -fill '#1D2529' -draw "ellipse 146,222 30,34 0,360" -draw "ellipse 254,222 30,34 0,360" \
    -fill '#9ED35B' -draw "ellipse 146,222 25,29 0,360" -draw "ellipse 254,222 25,29 0,360" \
    -fill '#1D2529' -draw "ellipse 146,224 8,25 0,360" -draw "ellipse 254,224 8,25 0,360" \
    -fill white -draw "circle 156,208 163,208" -draw "circle 264,208 271,208" \
    -fill '#E5707E' -draw "polygon 184,266 216,266 200,284" \
    -fill none -stroke '#5B3A22' -strokewidth 5 \
    -draw "path 'M 200,284 L 200,298 Q 186,316 168,304'" -draw "path 'M 200,298 Q 214,316 232,304'" \
    -stroke "$light" -strokewidth 4 \
    -draw "line 150,288 32,270" -draw "line 150,300 30,306" -draw "line 250,288 368,270" -draw "line 250,300 370,306" \
    "$@"
}
# The button laid over the cat 12 pixels to the right and 2 down shows the same cat, shifted so
# that the two line up.
for p in "${scales[@]}"; do
  s=$(suffix "$p")
  cat_face -resize "$(px 100 "$p")x$(px 100 "$p")" -alpha off -type TrueColor BMP3:"$out/cat$s.bmp"
  convert "$out/cat$s.bmp" -crop "$(px 88 "$p")x$(px 98 "$p")+$(px 12 "$p")+$(px 2 "$p")" +repage \
    -background "$bg" -extent "$(px 100 "$p")x$(px 100 "$p")" -alpha off -type TrueColor BMP3:"$out/cat_button$s.bmp"
done

# The feedback window's picture, 92 x 96: a letter with a speech bubble.
feedback() {
convert -size 368x384 xc:"$bg" \
  -fill "$light" -stroke '#9AA6AF' -strokewidth 6 -draw "roundrectangle 24,150 316,340 16,16" \
  -fill none -stroke '#9AA6AF' -strokewidth 8 -draw "polyline 34,162 170,262 306,162" \
  -draw "line 34,328 136,238" -draw "line 306,328 204,238" \
  -fill "$blue" -stroke none -draw "roundrectangle 176,36 352,156 34,34" -draw "polygon 214,146 252,146 206,196" \
  -fill "$light" -draw "circle 218,96 232,96" -draw "circle 264,96 278,96" -draw "circle 310,96 324,96" \
  "$@"
}
for p in "${scales[@]}"; do
  feedback -resize "$(px 92 "$p")x$(px 96 "$p")" -alpha off -type TrueColor BMP3:"$out/feedback$(suffix "$p").bmp"
done

# The start-up window, 420 x 276: a padlock and a quill beside the program's name.
startup() {
convert -size 840x552 gradient:'#1E272D-#151B1F' \
  -fill '#17324A' -draw "circle 190,250 190,420" -fill '#163A58' -draw "circle 190,250 190,370" \
  -fill none -stroke "$light" -strokewidth 26 -draw "arc 130,130 250,250 180,360" \
  -draw "line 130,190 130,250" -draw "line 250,190 250,250" \
  -stroke none -fill "$blue" -draw "roundrectangle 96,236 284,400 22,22" \
  -fill '#0B4F93' -draw "roundrectangle 96,360 284,400 22,22" -draw "rectangle 96,360 284,380" \
  -fill "$bg" -draw "circle 190,300 190,326" -draw "polygon 178,310 202,310 210,360 170,360" \
  -fill "$light" -stroke none \
  -draw "path 'M 318,150 C 378,136 404,176 368,226 C 346,258 318,282 290,304 C 294,266 290,206 318,150 Z'" \
  -stroke '#9AA6AF' -strokewidth 4 -fill none -draw "path 'M 290,304 C 318,252 340,204 360,170'" \
  -stroke none -fill "$light" -font "$latin" -pointsize 84 -annotate +392+236 'Quillet' \
  -fill '#5FA8E8' -font "$cjk" -pointsize 36 -annotate +398+300 '文本与文件加密工具箱' \
  -fill '#8C969E' -font "$latin" -pointsize 24 -annotate +400+350 'Ver 3.5.11.28' \
  -fill "$blue" -draw "rectangle 0,540 280,552" \
  -fill '#8C969E' -font "$cjk" -pointsize 26 -annotate +40+510 '正在启动...' \
  "$@"
}
for p in "${scales[@]}"; do
  startup -resize "$(px 420 "$p")x$(px 276 "$p")" -alpha off -type TrueColor BMP3:"$out/startup$(suffix "$p").bmp"
done

# The program's icon: a padlock on a rounded tile, drawn at 512 x 512 on a transparent ground and
# scaled to each size the system asks for (16, 20, 24 and 32 for title bars and lists at 100 to
# 200 %, 48 for the desktop, 256 for large views). ImageMagick keeps the 256 entry as PNG and
# the others as 32-bit bitmaps with alpha.
icon_tile='#163A58'
icon_sizes=(256 48 32 24 20 16)
icon_work="$(mktemp -d)"
trap 'rm -rf "$icon_work"' EXIT
convert -size 512x512 xc:none \
  -fill "$icon_tile" -draw "roundrectangle 8,8 504,504 96,96" \
  -fill "$light" -draw "roundrectangle 126,58 386,300 130,130" \
  -fill "$icon_tile" -draw "roundrectangle 174,106 338,300 82,82" \
  -fill "$blue" -draw "roundrectangle 92,226 420,472 40,40" \
  -fill "$bg" -draw "circle 256,320 256,352" -draw "polygon 240,330 272,330 286,414 226,414" \
  "$icon_work/icon.png"
icon_layers=()
for size in "${icon_sizes[@]}"; do
  convert "$icon_work/icon.png" -resize "${size}x${size}" -strip "$icon_work/$size.png"
  icon_layers+=("$icon_work/$size.png")
done
convert "${icon_layers[@]}" -strip -define png:exclude-chunks=date,time "$out/ravel.ico"
