#!/bin/bash
# Start-up and shutdown of the real ticker under Wine: first-start settings and the installation
# identifier, the single-instance rule and "-multi=1", "-close" with and without a running
# instance, the "-debug" log banners, the regional warning and the unresolvable-server offer.
source "$(dirname "$0")/lib.sh"
e2e_init startup

# Counts the strip windows (mapped or not) with the exact title "Marquella".
strip_count() { xdotool search --name '^Marquella$' 2>/dev/null | wc -l; }
no_strip() { [[ $(strip_count) -eq 0 ]]; }
two_strips() { [[ $(strip_count) -ge 2 ]]; }
quietly() { "$@" >/dev/null; }
# Asks the running strip to close (again, while a slow start-up has not shown it yet) until the
# process $1 has ended; ends it by force after three tries.
close_and_wait() {
  local pid=$1 try
  for try in 1 2 3; do
    e2e_run_ticker 60 -close
    e2e_wait_exit "$pid" 20 && return 0
  done
  kill "$pid" 2>/dev/null
  return 1
}

e2e_start_any_server || { e2e_fail "a reachable server for the ticker"; e2e_finish; exit; }
SERVER_ARG="-server=$E2E_NEWS_ADDR"

# ---- a fresh key, "-debug", single instance ----
e2e_reset_settings
e2e_start_ticker -debug "$SERVER_ARG"
FIRST_PID=$TICKER_PID
e2e_check "the strip appears" quietly e2e_wait_window '^Marquella$' 120
e2e_check "fresh key: [menu2[]] holds the five default sources" \
  test "$(e2e_get '[menu2[]]')" = "[101][102][103][104][105]"
e2e_check "fresh key: [onpage_r] is [10]" test "$(e2e_get '[onpage_r]')" = "[10]"
e2e_check "fresh key: firstcmd" test "$(e2e_get firstcmd)" = \
  "&onpage_r=10&menu2[]=101&menu2[]=102&menu2[]=103&menu2[]=104&menu2[]=105"
e2e_check "fresh key: id is 32 lower-case hex digits" \
  bash -c "[[ '$(e2e_get id)' =~ ^[0-9a-f]{32}$ ]]"
first_id=$(e2e_get id)

# A second plain start finds the strip and leaves at once, without a window of its own.
e2e_check "a second start is refused" e2e_run_ticker 30 "$SERVER_ARG"
e2e_check "... and the first strip is the only one" test "$(strip_count)" -eq 1

# "-multi=1" (and further digits) lets a second instance start.
e2e_start_ticker "-multi=12" "$SERVER_ARG"
SECOND_PID=$TICKER_PID
e2e_check "-multi=12 starts a second strip" e2e_poll 120 two_strips
e2e_check "the id is kept across starts" test "$(e2e_get id)" = "$first_id"

# "-close" closes every running strip and returns when they are gone.
e2e_check "-close returns" e2e_run_ticker 60 -close
e2e_check "-close ended the first instance" e2e_wait_exit "$FIRST_PID" 20
e2e_check "-close ended the second instance" e2e_wait_exit "$SECOND_PID" 20
e2e_check "no strip is left" no_strip
TICKER_PID=""

log=$E2E_DIR/logfile.txt
e2e_check "-debug wrote the BEGIN banner" \
  grep -q $'^[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9:]\\{8\\} -> ========================== BEGIN ==========================\r$' "$log"
e2e_check "-debug wrote the END banner last" bash -c \
  "tail -n1 '$log' | grep -q -e $'-> =========================== END ===========================\r\$'"
e2e_check "every log line ends in CR LF" bash -c "! grep -qv $'\r\$' '$log'"

# "-close" with nothing running returns at once (well within the limit).
e2e_check "-close with no instance returns" e2e_run_ticker 10 -close

# ---- no "-debug": no log file ----
rm -f "$log"
e2e_start_ticker "$SERVER_ARG"
e2e_check "a start without -debug shows the strip" quietly e2e_wait_window '^Marquella$' 120
close_and_wait "$TICKER_PID"
TICKER_PID=""
e2e_check "without -debug no logfile.txt is written" test ! -e "$log"

# ---- an unresolvable server: the offer, and No ends the program ----
e2e_start_ticker -server=no-such-host.invalid
# The caption is "Kļūda"; matched without its non-ASCII letters, whatever the shell's locale.
offer=$(e2e_wait_any_window '^K.*da$' 60)
e2e_check "an unresolvable server shows the offer" test -n "$offer"
if [[ -n "$offer" ]]; then
  e2e_shot root "$E2E_DIR/offer.png"
  xdotool key --window "$offer" n 2>/dev/null
  e2e_check "No ends the program" e2e_wait_exit "$TICKER_PID" 20
  e2e_check "... without a strip" no_strip
fi
TICKER_PID=""

# ---- a non-Latvian locale: the warning, and No ends before any network activity ----
# A listener of its own records whether anything reached the server.
wineserver -w
[[ -n "${E2E_LISTENER_ADDR:-}" ]] || e2e_start_listener
(export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
 cd "$E2E_DIR" && exec wine "$E2E_EXE" -multi=1 "-server=$E2E_LISTENER_ADDR" >"$E2E_DIR/ticker.out" 2>&1) 2>/dev/null &
TICKER_PID=$!
lines_before=$(wc -l < "$E2E_DIR/listener.log")
warning=$(e2e_wait_any_window '^Marquella: Warning$' 60)
e2e_check "a non-Latvian locale shows the regional warning" test -n "$warning"
if [[ -n "$warning" ]]; then
  xdotool key --window "$warning" n 2>/dev/null
  e2e_check "No ends the program" e2e_wait_exit "$TICKER_PID" 20
  e2e_check "... without a strip" no_strip
  e2e_check "... and without contacting the server" \
    test "$(wc -l < "$E2E_DIR/listener.log")" -eq "$lines_before"
fi
TICKER_PID=""

# Yes goes on: the same start then reaches the server and shows the strip.
(export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
 cd "$E2E_DIR" && exec wine "$E2E_EXE" -multi=1 "-server=$E2E_LISTENER_ADDR" >"$E2E_DIR/ticker.out" 2>&1) 2>/dev/null &
TICKER_PID=$!
warning=$(e2e_wait_any_window '^Marquella: Warning$' 60)
if [[ -n "$warning" ]]; then
  xdotool key --window "$warning" y 2>/dev/null
  e2e_check "Yes goes on and reaches the server" \
    e2e_poll 60 bash -c "[[ \$(wc -l < '$E2E_DIR/listener.log') -gt $lines_before ]]"
  e2e_check "... and shows the strip" quietly e2e_wait_window '^Marquella$' 120
  close_and_wait "$TICKER_PID"
else
  e2e_fail "the regional warning shows again"
fi
TICKER_PID=""
wineserver -w

e2e_finish
