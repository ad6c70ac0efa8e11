#!/usr/bin/env bash
# Clicks on the strip with real pointer input: 51 pixels into a linked headline opens its link
# in the browser, 50 pixels in (the separator) and the last 10 pixels open nothing but count,
# a press and release one pixel apart is no click, a link that is not a web address is never
# opened, the logo opens the vendor's "/www/" page, and a second click within the same second
# is ignored. The recording browser of lib.sh writes every opened address to opened.txt.
source "$(dirname "$0")/lib.sh"
e2e_init strip_click
source "$(dirname "$0")/strip_lib.sh"

strip_doc_news news.txt
xdotool mousemove 1 1
# As wide as the screen, so every headline is wholly on the strip at any scroll position.
strip_start news.txt -speed=3 -x=0 -y=200 -width=1280
e2e_poll 30 strip_mapped
sleep 1
opened() { cat "$E2E_DIR/opened.txt"; }
opened_count() { wc -l < "$E2E_DIR/opened.txt"; }
clicks_are() { strip_status_is clicks "$1"; }

# hold_with_slot K: rests the pointer on the strip (which stops it) at a moment when slot K is
# wholly visible; SLOT_X is then its left edge and SLOT_W its width.
hold_with_slot() {
  local y tries
  for tries in $(seq 1 20); do
    xdotool mousemove 300 "$(strip_mid_y)"
    sleep 0.4
    local held="$(strip_status first),$(strip_status offset)"
    sleep 0.3
    if [[ "$held" == "$(strip_status first),$(strip_status offset)" ]] &&
       SLOT_X=$(strip_slot_x "$1"); then
      SLOT_W=$(strip_slot_width "$1")
      return 0
    fi
    xdotool mousemove 1 1
    sleep 1.5
  done
  return 1
}
# click_at X: one press and release at X on the strip's middle row, in a second of its own.
click_at() {
  xdotool mousemove "$1" "$(strip_mid_y)"
  sleep 1.1
  [[ -n "${STRIP_TRACE:-}" ]] && echo "  click at $1: $(tr -d '\r' < "$E2E_DIR/status.txt" | tr '\n' ' ')"
  xdotool click 1
}

e2e_check "slot 0 comes into view" hold_with_slot 0
click_at $((SLOT_X + 51))
e2e_check "51 pixels into a linked headline opens its link" \
  e2e_poll 10 grep -qx 'http://example.com/one' "$E2E_DIR/opened.txt"
e2e_check "the click is counted" e2e_poll 3 clicks_are 1

click_at $((SLOT_X + 50))
e2e_check "50 pixels in (the separator) is counted" e2e_poll 3 clicks_are 2
click_at $((SLOT_X + SLOT_W - 10))
e2e_check "the last 10 pixels are counted" e2e_poll 3 clicks_are 3

# A press and release one pixel apart is a (tiny) drag, not a click.
xdotool mousemove $((SLOT_X + 60)) "$(strip_mid_y)"
sleep 1.1
xdotool mousedown 1
sleep 0.2
xdotool mousemove_relative 1 0
sleep 0.2
xdotool mouseup 1
sleep 1
e2e_check "a click with movement is not counted" clicks_are 3

e2e_check "slot 1 (a local file link) comes into view" hold_with_slot 1
click_at $((SLOT_X + 51))
e2e_check "a click on a non-web link is counted" e2e_poll 3 clicks_are 4

e2e_check "slot 2 (an upper-case https link) comes into view" hold_with_slot 2
click_at $((SLOT_X + 60))
e2e_check "an https link in any letter case opens" \
  e2e_poll 10 grep -qix 'https://example.com/three' "$E2E_DIR/opened.txt"

client_right=$(( $(strip_status client_x) + 1280 - 2 * ($(strip_status client_x) - $(strip_status window | cut -d, -f1)) ))
click_at $((client_right - 50))
e2e_check "the logo opens the vendor's /www/ page" \
  e2e_poll 10 grep -qx 'http://127.0.0.1:8080/www/' "$E2E_DIR/opened.txt"
e2e_check "the logo click is counted" e2e_poll 3 clicks_are 6

# Two clicks in one second: wait for the start of a second, then click twice quickly.
hold_with_slot 0
xdotool mousemove $((SLOT_X + 80)) "$(strip_mid_y)"
sleep 1
while [[ $((10#$(date +%N))) -gt 300000000 ]]; do sleep 0.05; done
xdotool click --repeat 2 --delay 150 1
sleep 2
e2e_check "of two clicks in one second only the first counts" clicks_are 7

sleep 2
expected=$'http://example.com/one\nhttps://example.com/three\nhttp://127.0.0.1:8080/www/\nhttp://example.com/one'
if [[ "$(opened | tr 'A-Z' 'a-z')" == "$(tr 'A-Z' 'a-z' <<< "$expected")" ]]; then
  e2e_ok "nothing else was opened (no separator, tail, drag, file link or second click)"
else
  e2e_fail "opened addresses: $(opened | tr '\n' ' ')"
fi
xdotool mousemove 1 1
strip_finish
