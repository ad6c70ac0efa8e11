#!/bin/bash
# Where the ticker sends its first request: the "server" setting and "-server=", and the proxy
# modes ("proxy" 0, 1 with the system's Internet settings and their "http=" rule, 2 with the own
# "proxy_address", a negative value for none). A trivial loopback listener stands in for the
# server or the proxy and logs each request line, so a proxied request shows its absolute target.
source "$(dirname "$0")/lib.sh"
e2e_init startup-hosts

INET='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
strip_count() { xdotool search --name '^Marquella$' 2>/dev/null | wc -l; }
no_strip() { [[ $(strip_count) -eq 0 ]]; }
# True when no strip is shown at any of 100 looks over about ten seconds.
stays_hidden() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Marquella$' >/dev/null 2>&1 && return 1
    sleep 0.1
  done
}

e2e_start_listener || { e2e_fail "the loopback listener starts"; e2e_finish; exit; }
LISTENER=$E2E_LISTENER_ADDR

# Starts the ticker with the arguments, waits for its first request at the listener, closes it,
# and prints the request line that arrived.
first_request_line() {
  local before
  before=$(wc -l < "$E2E_DIR/listener.log")
  e2e_start_ticker "$@"
  if ! e2e_poll 60 bash -c "[[ \$(wc -l < '$E2E_DIR/listener.log') -gt $before ]]"; then
    e2e_stop_ticker
    return 1
  fi
  e2e_wait_window '^Marquella$' 120 >/dev/null
  e2e_run_ticker 60 -close
  e2e_wait_exit "$TICKER_PID" 20 || e2e_stop_ticker
  TICKER_PID=""
  sed -n "$((before + 1))p" "$E2E_DIR/listener.log"
}

# expect_line "what" PATTERN args... : the first request line matches the extended regex.
expect_line() {
  local what=$1 pattern=$2 line; shift 2
  line=$(first_request_line "$@")
  if [[ "$line" =~ $pattern ]]; then e2e_ok "$what"; else e2e_fail "$what (got: $line)"; fi
}

system_proxy() {
  wine reg add "$INET" /v ProxyEnable /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add "$INET" /v ProxyServer /t REG_SZ /d "$2" /f >/dev/null 2>&1
}

e2e_reset_settings
system_proxy 0 ""

e2e_set server "$LISTENER"
expect_line "the \"server\" setting names the server" '^POST /\?version=1\.1\.4\.1&' -multi=1
e2e_set server "no-such-host.invalid"
expect_line "\"-server=\" wins over the setting" '^POST /\?' "-server=$LISTENER"
e2e_check "the request reports the NT family" grep -q '&win=NT,[0-9]*,[0-9]*&' "$E2E_DIR/listener.log"

# Mode 1 (also the mode when "proxy" is absent): the system's list, its "http=" entry.
system_proxy 1 "ftp=no-such-host.invalid:21;http=$LISTENER;https=no-such-host.invalid:443"
expect_line "no \"proxy\" value: the system proxy's http= entry" \
  '^POST http://news\.invalid:8080/\?version=' -server=news.invalid:8080
e2e_set proxy 4
expect_line "\"proxy\" 4 is mode 1" '^POST http://news\.invalid:8080/\?' -server=news.invalid:8080
system_proxy 1 "$LISTENER"
expect_line "a list without http= is taken whole" '^POST http://news\.invalid/\?' -server=news.invalid
system_proxy 0 "no-such-host.invalid:3128"
expect_line "ProxyEnable 0: straight to the server" '^POST /\?' "-server=$LISTENER"

# A negative mode means no proxy, whatever the system says.
system_proxy 1 "no-such-host.invalid:3128"
e2e_set proxy -1
expect_line "\"proxy\" -1: no proxy" '^POST /\?' "-server=$LISTENER"

# Mode 2: the own address.
e2e_set proxy 2
e2e_set proxy_address "$LISTENER"
expect_line "\"proxy\" 2: the own proxy address" '^POST http://news\.invalid:81/x' -server=news.invalid:81 -path=/x
e2e_set proxy_address "no-such-host.invalid:3128"
e2e_start_ticker -server="$LISTENER"
offer=$(e2e_wait_any_window '^K.*da$' 60)
e2e_check "an unresolvable own proxy shows the offer" test -n "$offer"
if [[ -n "$offer" ]]; then
  xdotool key --window "$offer" n 2>/dev/null
  e2e_check "No ends the program" e2e_wait_exit "$TICKER_PID" 20
  e2e_check "... without a strip" no_strip
fi
TICKER_PID=""

# Autohide on and a first document without news: the strip is made but never shown, and the
# close request still ends the program.
system_proxy 0 ""
e2e_set proxy 0
e2e_set autohide 1
before=$(wc -l < "$E2E_DIR/listener.log")
e2e_start_ticker "-server=$LISTENER"
e2e_check "autohide: the first request goes out" \
  e2e_poll 120 bash -c "[[ \$(wc -l < '$E2E_DIR/listener.log') -gt $before ]]"
# Past the start-up timer's three seconds the strip would have been shown by now.
e2e_check "autohide without news: the strip stays hidden" stays_hidden
e2e_check "... while the program runs" kill -0 "$TICKER_PID"
e2e_run_ticker 60 -close
e2e_check "... and the close request ends it" e2e_wait_exit "$TICKER_PID" 30
TICKER_PID=""

e2e_finish
