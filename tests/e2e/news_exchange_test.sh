#!/usr/bin/env bash
# The news exchange under Wine against the real news server: the first request of a run, the
# headlines in the strip, the refresh after the document's timeout, clicks reaching the server,
# a server that is down at start (connect-failure message, the program closes) and a server
# that goes down while the strip runs and comes back.
source "$(dirname "$0")/lib.sh"
e2e_init news_exchange

TIMEOUT=4   # seconds the server asks the ticker to wait between requests
FIRSTCMD='&onpage_r=1&menu2[]=101,1,0,0'

# Fraction (0..1) of pixels of a screenshot's left 85 % (the logo sits at the right end) that
# are not white.
ink() {
  convert "$1" -crop 85%x100%+0+0 +repage -fuzz 8% -transparent white -alpha extract \
    -format '%[fx:mean]' info: 2>/dev/null || echo 0
}
strip_has_ink() {
  local id
  id=$(xdotool search --onlyvisible --name '^Marquella$' 2>/dev/null | head -n1) || return 1
  [[ -n "$id" ]] || return 1
  e2e_shot "$id" "$E2E_DIR/strip.png" || return 1
  awk -v v="$(ink "$E2E_DIR/strip.png")" 'BEGIN { exit !(v > 0.01) }'
}
strip_shown() { e2e_wait_window '^Marquella$' 5 >/dev/null; }
reload_count() { grep -c 'called from reaload proc' "$E2E_DIR/logfile.txt" 2>/dev/null || echo 0; }
# Request lines of the server log ("YYYY-MM-DD HH:MM:SS / ..."), as seconds since the epoch.
request_times() {
  grep -E '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} / ' "$E2E_DIR/server.log" |
    while read -r day clock _; do date -d "$day $clock" +%s; done
}
request_count() { request_times | wc -l; }

# ---- a server that answers ----
e2e_reset_settings
# One headline from one source keeps the ring short, so the strip cycles (a request waits for
# that) within seconds.
e2e_set firstcmd "$FIRSTCMD"
e2e_set '[menu2[]]' '[101,1,0,0,1]'
e2e_set '[onpage_r]' '[1]'
e2e_start_server --timeout "$TIMEOUT"
e2e_start_ticker -debug "-server=$E2E_SERVER_ADDR"

# request.txt holds the latest request; keep the first before the next replaces it.
if e2e_poll 40 test -s "$E2E_DIR/request.txt"; then
  cp "$E2E_DIR/request.txt" "$E2E_DIR/first-request.txt"
  e2e_check "first request carries &startup=yes" \
    grep -q '^POST /?version=1\.1\.4\.1&startup=yes&uid=' "$E2E_DIR/first-request.txt"
  e2e_check "first request's body is the stored firstcmd" \
    test "$(tail -c ${#FIRSTCMD} "$E2E_DIR/first-request.txt")" == "$FIRSTCMD"
  e2e_check "first request carries the pass token" \
    grep -qE '&pass=[0-9a-f]{32}&encrypt=yes&compress=yes' "$E2E_DIR/first-request.txt"
else
  e2e_fail "no request was sent"
fi

e2e_check "the strip shows the server's headlines" e2e_poll 30 strip_has_ink
cp "$E2E_DIR/strip.png" "$E2E_DIR/strip-first.png" 2>/dev/null
e2e_check "the decoded document holds headline items" grep -q '<item>' "$E2E_DIR/content.txt"

# The next request: no earlier than the document's timeout, and without the start-up marks.
if e2e_poll 90 bash -c "[[ \$(grep -c ' / ' '$E2E_DIR/server.log') -ge 2 ]]"; then
  mapfile -t times < <(request_times)
  gap=$((times[1] - times[0]))
  e2e_log "second request ${gap}s after the first"
  # The log has whole seconds: a gap of TIMEOUT - 1 may still be TIMEOUT seconds and more.
  e2e_check "the next request waits for the document's timeout" test "$gap" -ge $((TIMEOUT - 1))
  e2e_poll 10 bash -c "! grep -q 'startup=yes' '$E2E_DIR/request.txt'"
  e2e_check "a later request has no &startup=yes and reports its channels" \
    bash -c "! grep -q 'startup=yes' '$E2E_DIR/request.txt' && grep -q '&rss=' '$E2E_DIR/request.txt'"
else
  e2e_fail "no second request arrived"
fi

# Clicks: click along the strip until a headline opens, then the next request carries it.
clicked=0
if id=$(e2e_wait_window '^Marquella$' 10); then
  eval "$(xdotool getwindowgeometry --shell "$id")"
  for round in $(seq 1 40); do
    for x in 0.15 0.35 0.55 0.75; do
      xdotool mousemove --window "$id" "$(awk -v w="$WIDTH" -v f=$x 'BEGIN{print int(w*f)}')" \
        $((HEIGHT / 2)) click 1 2>/dev/null
      sleep 0.3
      if grep -qv '/www/' "$E2E_DIR/opened.txt" 2>/dev/null; then clicked=1; break 2; fi
    done
  done
  xdotool mousemove 5 5 2>/dev/null  # off the strip, so the hover pause ends
fi
if [[ $clicked == 1 ]]; then
  e2e_ok "a click on a headline opened its link"
  e2e_check "the click reaches the server in the next request" \
    e2e_poll 60 grep -qE '&clicks=[1-9]' "$E2E_DIR/request.txt"
else
  e2e_fail "no click on the strip opened a headline"
fi

# ---- the server goes down while the strip runs, then comes back ----
before=$(reload_count)
kill "$E2E_SERVER_PID" 2>/dev/null
wait "$E2E_SERVER_PID" 2>/dev/null
e2e_check "a failed exchange is handed off while the server is down" \
  e2e_poll 60 bash -c "[[ \$(grep -c 'called from reaload proc' '$E2E_DIR/logfile.txt') -gt $before ]]"
e2e_check "the ticker keeps running without its server" kill -0 "$TICKER_PID"
e2e_check "the strip is still there" strip_shown

marker=$E2E_DIR/restart.marker
touch "$marker"
sleep 1  # content.txt written after this is newer than the marker
"$E2E_SERVER" --listen "$E2E_SERVER_ADDR" --data "$E2E_DIR/server-data" --timeout "$TIMEOUT" \
  >>"$E2E_DIR/server.log" 2>&1 &
E2E_SERVER_PID=$!
E2E_PIDS+=($E2E_SERVER_PID)
e2e_check "the next successful exchange brings the headlines back" \
  e2e_poll 60 bash -c "[[ '$E2E_DIR/content.txt' -nt '$marker' ]] && grep -q '<item>' '$E2E_DIR/content.txt'"
e2e_check "the strip shows headlines again" e2e_poll 30 strip_has_ink
e2e_stop_ticker

# ---- a server that is down at start ----
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
e2e_start_ticker "-server=127.0.0.1:$port"
if box=$(e2e_wait_window 'K.*da' 40); then
  e2e_ok "the connect-failure message is shown"
  e2e_check "the strip was never shown" bash -c "! xdotool search --onlyvisible --name '^Marquella\$' >/dev/null 2>&1"
  e2e_shot "$box" "$E2E_DIR/connect-failure.png"
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key --window "$box" Return 2>/dev/null
  e2e_check "the program closes after the answer" e2e_wait_exit "$TICKER_PID" 30
else
  e2e_fail "no connect-failure message"
fi

e2e_finish
