#!/usr/bin/env bash
# The strip as a user sees it: the headlines move left at the rate of the speed setting, in
# their colours, with a separator before each headline and the logo at the right end, on the
# document's background colour; the strip's height follows the size setting and stays odd.
source "$(dirname "$0")/lib.sh"
e2e_init strip_scroll
source "$(dirname "$0")/strip_lib.sh"

strip_doc_news news.txt
xdotool mousemove 1 1  # keep the pointer off the strip: resting on it pauses the scrolling

# rate_within SPEED NOMINAL_PX_PER_S SECONDS: measures the scrolling rate between two
# screenshots and checks it is between 45 % (a busy machine sleeps longer) and 115 % of nominal.
rate_within() {
  local speed=$1 nominal=$2 gap=$3 id t0 t1 moved
  strip_start news.txt -speed="$speed" -x=0 -y=200 -width=1000 || return 1
  e2e_poll 30 strip_mapped || return 1
  id=$(strip_window)
  sleep 1.5
  t0=$(date +%s.%N); e2e_shot "$id" "$E2E_DIR/a$speed.png"
  sleep "$gap"
  t1=$(date +%s.%N); e2e_shot "$id" "$E2E_DIR/b$speed.png"
  moved=$($STRIP_IMAGE shift "$E2E_DIR/a$speed.png" "$E2E_DIR/b$speed.png" 400 8 130)
  strip_stop
  python3 -c "
import sys
rate = $moved / ($t1 - $t0)
print('  speed $speed: %d px in %.2f s = %.1f px/s (nominal $nominal)' % ($moved, $t1 - $t0, rate))
sys.exit(0 if 0.45 * $nominal <= rate <= 1.15 * $nominal else 1)"
}

# Fast: 2 px every 2 sleeps of 11 ms; normal after a start: 1 px every 4 sleeps; slow: every 8.
e2e_check "fast speed scrolls about 2 px per 22 ms" rate_within 1 90.9 1
e2e_check "normal speed after a start scrolls about 1 px per 44 ms" rate_within 2 22.7 2
e2e_check "slow speed scrolls about 1 px per 88 ms" rate_within 3 11.4 3

# Colours, separators and the logo, on a still strip (the pointer rests on it).
strip_start news.txt -speed=1 -x=0 -y=200 -width=1000
e2e_poll 30 strip_mapped
sleep 1
xdotool mousemove 500 "$(strip_mid_y)"
sleep 0.5
id=$(strip_window)
e2e_shot "$id" "$E2E_DIR/still.png"
width=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/ *Width: //p')
border=$(( $(strip_status client_x) - $(strip_status window | cut -d, -f1) ))
for colour in CC0000 0000CC 008800 660066; do
  n=$($STRIP_IMAGE count "$E2E_DIR/still.png" $colour)
  e2e_check "text drawn in #$colour ($n pixels)" test "$n" -gt 10
done
logo=$($STRIP_IMAGE find "$E2E_DIR/still.png" "$STRIP_ART/logo.bmp")
e2e_check "the logo sits at the strip's right end (x=$logo)" \
  test "$logo" == "$((width - border - 109))"
separators=$($STRIP_IMAGE find "$E2E_DIR/still.png" "$STRIP_ART/separator.bmp")
widths=$(strip_status widths)
separators_fit() {
  python3 - "$separators" "$widths" <<'PY'
import sys
xs = [int(x) for x in sys.argv[1].split()]
widths = {int(w) for w in sys.argv[2].split(',')}
gaps = [b - a for a, b in zip(xs, xs[1:])]
print('  separators at', xs, 'gaps', gaps, 'slot widths', sorted(widths))
sys.exit(0 if len(xs) >= 3 and all(g in widths for g in gaps) else 1)
PY
}
e2e_check "a separator starts every headline (gaps equal slot widths)" separators_fit
strip_stop

# Height: odd, at least the logo's 13 + 12, and growing with the size setting; the background
# colour of the document fills the strip and the logo area.
# start_sized SIZE [DOC]: starts the strip at a size setting; STRIP_HEIGHT is its window height
# once painting has sized it.
start_sized() {
  local size=$1 id
  STRIP_HEIGHT=0
  strip_start "${2:-news.txt}" -size="$size" -x=0 -y=200 -width=1000 || return 1
  e2e_poll 30 strip_mapped || return 1
  e2e_poll 10 test "$(strip_status height)" -ne 30
  sleep 0.5
  id=$(strip_window)
  STRIP_HEIGHT=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/ *Height: //p')
  [[ "$STRIP_HEIGHT" == "$(strip_status height)" ]] ||
    echo "  window $STRIP_HEIGHT, status $(strip_status height)" >&2
}
start_sized 4; small=$STRIP_HEIGHT; strip_stop
start_sized 6; large=$STRIP_HEIGHT; strip_stop
echo "  heights: small $small, large $large"
e2e_check "small size: odd and at least 25 ($small)" test $((small % 2)) -eq 1 -a "$small" -ge 25
e2e_check "large size: odd and taller than small ($large)" \
  test $((large % 2)) -eq 1 -a "$large" -gt "$small"

sed 's|<timeout>60</timeout>|<timeout>60</timeout><bgcolor>FFFFCC</bgcolor>|' \
  "$E2E_DIR/news.txt" > "$E2E_DIR/yellow.txt"
start_sized 5 yellow.txt
xdotool mousemove 500 "$(strip_mid_y)"
sleep 0.5
e2e_shot "$(strip_window)" "$E2E_DIR/yellow.png"
yellow=$($STRIP_IMAGE count "$E2E_DIR/yellow.png" FFFFCC)
area=$(( 1000 * $(strip_status height) ))
e2e_check "the background colour fills most of the strip ($yellow of $area pixels)" \
  test "$yellow" -gt $((area / 2))
e2e_check "the logo is still drawn on it" \
  test -n "$($STRIP_IMAGE find "$E2E_DIR/yellow.png" "$STRIP_ART/logo.bmp")"
strip_finish
