#!/usr/bin/env bash
# The strip under the user's hand: the pointer resting on it stops the scrolling (two shots
# half a second apart are equal) and leaving restarts it; dragging with the left button moves
# it by the pointer's movement; dragging the left edge never makes it narrower than 100 pixels
# and dragging the bottom edge never changes its height.
source "$(dirname "$0")/lib.sh"
e2e_init strip_hover_drag
source "$(dirname "$0")/strip_lib.sh"

strip_doc_news news.txt
xdotool mousemove 1 1
strip_start news.txt -speed=1 -x=100 -y=300 -width=1000
e2e_poll 30 strip_mapped
sleep 1
id=$(strip_window)
mid=$(strip_mid_y)

xdotool mousemove 500 "$mid"
sleep 0.5
e2e_shot "$id" "$E2E_DIR/rest1.png"
sleep 0.5
e2e_shot "$id" "$E2E_DIR/rest2.png"
e2e_check "resting on the strip: two shots 0.5 s apart are equal" \
  $STRIP_IMAGE same "$E2E_DIR/rest1.png" "$E2E_DIR/rest2.png"

xdotool mousemove 500 100
sleep 0.3
e2e_shot "$id" "$E2E_DIR/left1.png"
sleep 0.5
e2e_shot "$id" "$E2E_DIR/left2.png"
moved=$($STRIP_IMAGE shift "$E2E_DIR/left1.png" "$E2E_DIR/left2.png" 200 8 130)
e2e_check "after the pointer leaves it scrolls again ($moved px in 0.5 s)" test "$moved" -gt 10

window_is() { strip_status_is window "$1"; }
e2e_check "the strip starts at 100,300" window_is 100,300,1100,$((300 + $(strip_status height)))
h=$(strip_status height)

# Drag by (+40, +20) in small steps, as a hand would.
xdotool mousemove 400 "$mid" mousedown 1
for step in 1 2 3 4; do
  sleep 0.1
  xdotool mousemove $((400 + 10 * step)) $((mid + 5 * step))
done
sleep 0.3
xdotool mouseup 1
e2e_check "dragging moves the strip by the pointer's movement" \
  e2e_poll 5 window_is 140,320,1140,$((320 + h))

# The left edge: the frame's leftmost column, dragged until the width would be 40.
xdotool mousemove 141 $((320 + h / 2)) mousedown 1
for x in 400 700 1000 1100; do
  sleep 0.1
  xdotool mousemove "$x" $((320 + h / 2))
done
sleep 0.3
xdotool mouseup 1
e2e_check "a left-edge drag stops at 100 pixels wide, right edge in place" \
  e2e_poll 5 window_is 1040,320,1140,$((320 + h))

# The bottom edge dragged down by 20 pixels.
xdotool mousemove 1090 $((320 + h - 1)) mousedown 1
for dy in 5 10 15 20; do
  sleep 0.1
  xdotool mousemove 1090 $((320 + h - 1 + dy))
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
e2e_check "a bottom-edge drag leaves the height at $h" window_is 1040,320,1140,$((320 + h))
e2e_check "the window's own height agrees" \
  test "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/ *Height: //p')" == "$h"
xdotool mousemove 1 1
strip_finish
