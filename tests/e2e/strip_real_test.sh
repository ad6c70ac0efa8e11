#!/usr/bin/env bash
# The strip in the real program, fed by the news server: it appears with an odd height, shows
# the server's headlines with a separator and the logo at the right end, scrolls, stops while
# the pointer rests on it, follows a drag, and "-close" ends it.
source "$(dirname "$0")/lib.sh"
e2e_init strip_real
source "$(dirname "$0")/strip_lib.sh"

if [[ ! -x "$E2E_SERVER" || ! -e "$E2E_EXE" ]]; then
  e2e_fail "needs $E2E_SERVER and $E2E_EXE"
  e2e_finish
  exit
fi
e2e_start_server
e2e_reset_settings
xdotool mousemove 1 1
e2e_start_ticker -server="$E2E_SERVER_ADDR"
id=$(e2e_wait_window '^Marquella$' 90)
e2e_check "the strip appears" test -n "$id"
sleep 3
geometry() { xwininfo -id "$id" 2>/dev/null | sed -n "s/ *$1: *//p"; }
height=$(geometry Height)
e2e_check "its height is odd and at least 25 ($height)" test $((height % 2)) -eq 1 -a "$height" -ge 25

e2e_shot "$id" "$E2E_DIR/a.png"
sleep 1
e2e_shot "$id" "$E2E_DIR/b.png"
moved=$($STRIP_IMAGE shift "$E2E_DIR/a.png" "$E2E_DIR/b.png" 200 8 130)
e2e_check "the headlines scroll ($moved px in about 1 s)" test "$moved" -ge 10
width=$(geometry Width)
logo=$($STRIP_IMAGE find "$E2E_DIR/a.png" "$STRIP_ART/logo.bmp")
e2e_check "the logo sits at the right end (x=$logo of $width)" test -n "$logo" -a "${logo:-0}" -gt $((width - 130))
e2e_check "separators mark the headlines" \
  test -n "$($STRIP_IMAGE find "$E2E_DIR/a.png" "$STRIP_ART/separator.bmp")"

x=$(geometry 'Absolute upper-left X'); y=$(geometry 'Absolute upper-left Y')
xdotool mousemove $((x + 300)) $((y + height / 2))
sleep 0.5
e2e_shot "$id" "$E2E_DIR/rest1.png"
sleep 0.5
e2e_shot "$id" "$E2E_DIR/rest2.png"
e2e_check "resting on the strip stops it" $STRIP_IMAGE same "$E2E_DIR/rest1.png" "$E2E_DIR/rest2.png"

xdotool mousedown 1
for step in 1 2 3; do sleep 0.1; xdotool mousemove $((x + 300)) $((y + height / 2 - 20 * step)); done
sleep 0.3
xdotool mouseup 1
sleep 0.5
e2e_check "dragging moves it up by 60 pixels" test "$(geometry 'Absolute upper-left Y')" == $((y - 60))
xdotool mousemove 1 1

pid=$TICKER_PID
(cd "$E2E_DIR" && timeout 30 wine "$E2E_EXE" -close >/dev/null 2>&1)
e2e_check "-close ends the program" e2e_wait_exit "$pid" 20
TICKER_PID=""
e2e_finish
