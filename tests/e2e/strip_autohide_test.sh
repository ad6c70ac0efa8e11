#!/usr/bin/env bash
# Autohide and closing: with autohide on, a document without news keeps the strip hidden at
# start and hides a shown strip, a document with news shows it again; with autohide off a
# document without news changes nothing. A hidden strip still ends on the close request
# ("-close") and when another thread raises the close flag (as a fatal first exchange does).
source "$(dirname "$0")/lib.sh"
e2e_init strip_autohide
source "$(dirname "$0")/strip_lib.sh"

strip_doc_news news.txt
strip_doc_no_news nonews.txt
xdotool mousemove 1 1
next_document() { cp "$E2E_DIR/$1" "$E2E_DIR/next.txt"; }

strip_start nonews.txt -autohide=1 -raiseclose=close.flag
e2e_poll 10 test -n "$(strip_window)"
sleep 2
e2e_check "autohide: a first document without news leaves the strip hidden" strip_unmapped
e2e_check "the visible flag says so" strip_status_is visible 0

next_document news.txt
e2e_check "a document with news shows it" e2e_poll 10 strip_mapped
e2e_check "the visible flag follows" strip_status_is visible 1

next_document nonews.txt
e2e_check "a document without news hides it again" e2e_poll 10 strip_unmapped
e2e_check "the visible flag follows" strip_status_is visible 0

touch "$E2E_DIR/close.flag"
e2e_check "a close flag raised while hidden ends the program" e2e_wait_exit "$STRIP_PID" 10
STRIP_PID=""

strip_start nonews.txt -autohide=1
e2e_poll 10 test -n "$(strip_window)"
sleep 1
pid=$STRIP_PID
if [[ -e "$E2E_EXE" ]]; then
  closer="marquella.exe -close"
  (cd "$E2E_DIR" && timeout 30 wine "$E2E_EXE" -close >/dev/null 2>&1) &
else
  closer="the close request"
  (cd "$E2E_DIR" && timeout 30 wine "$STRIP_HOST" -close >/dev/null 2>&1) &
fi
closer_pid=$!
e2e_check "$closer ends a hidden strip" e2e_wait_exit "$pid" 15
STRIP_PID=""
# The closer looks once more a second later; the next strip must not meet it.
e2e_wait_exit "$closer_pid" 30

strip_start nonews.txt -autohide=0
e2e_check "autohide off: a document without news shows the strip" e2e_poll 30 strip_mapped
next_document nonews.txt
sleep 2
e2e_check "and the next one leaves it shown" strip_mapped
strip_finish
