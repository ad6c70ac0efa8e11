#!/usr/bin/env bash
# The bundled news server and the ticker together, as a user starts them: a fresh installation
# (first-start selection of the demo's sources 101..105) against the server's demo content.
# The ticker's request is answered, the enciphered reply decodes to the demo's headlines, the
# strip shows them in their sources' colours, and the server's menus reach the settings.
source "$(dirname "$0")/lib.sh"
e2e_init server_strip

# Share (0..1) of strongly coloured pixels in the left 85 % of a screenshot (the logo sits at
# the right end): headline runs are drawn in their sources' colours, the time labels in grey.
colour_share() {
  convert "$1" -crop 85%x100%+0+0 +repage -alpha off \
    -fx '(max(max(r,g),b) - min(min(r,g),b)) > 0.45' -format '%[fx:mean]' info: 2>/dev/null ||
    echo 0
}
strip_shows_headlines() {
  local id
  id=$(xdotool search --onlyvisible --name '^Marquella$' 2>/dev/null | head -n1)
  [[ -n "$id" ]] || return 1
  e2e_shot "$id" "$E2E_DIR/strip.png" || return 1
  awk -v v="$(colour_share "$E2E_DIR/strip.png")" 'BEGIN { exit !(v > 0.002) }'
}
# A 200 answer to a news request in the server's log ("date time / uidprefix 200 bytes ms").
answered() { grep -qE '^[0-9-]{10} [0-9:]{8} / [0-9a-f]{8} 200 ' "$E2E_DIR/server.log"; }

e2e_reset_settings
e2e_start_server --timeout 3
e2e_log "server at $E2E_SERVER_ADDR"
e2e_start_ticker -debug "-server=$E2E_SERVER_ADDR"

e2e_check "the server answers the ticker's news request" e2e_poll 60 answered
e2e_check "no request was refused for its token" bash -c "! grep -qE ' / [0-9a-f]{8} 403 ' '$E2E_DIR/server.log'"
# content.txt is the ticker's own decoding of the reply (base64, Blowfish, zlib).
e2e_check "the decoded reply holds the demo's headlines" \
  e2e_poll 30 grep -q 'Baltic prime ministers meet in Vilnius' "$E2E_DIR/content.txt"
e2e_check "the decoded reply holds the meta section" \
  grep -q '<param_name>menu2\[\]</param_name>' "$E2E_DIR/content.txt"
e2e_check "the strip shows coloured headlines" e2e_poll 40 strip_shows_headlines
cp "$E2E_DIR/strip.png" "$E2E_DIR/strip-server.png" 2>/dev/null

# A short ring (one headline from each of two sources) cycles within seconds, and the next
# request, after the served "timeout", carries the choices of the served menus and sources.
e2e_stop_ticker
e2e_reset_settings
e2e_set firstcmd '&onpage_r=1&menu2[]=101&menu2[]=103'
e2e_set '[menu2[]]' '[101,1,0,0,1][103,1,0,0,1]'
e2e_set '[onpage_r]' '[1]'
requests_before=$(grep -c ' / ' "$E2E_DIR/server.log")
e2e_start_ticker -debug "-server=$E2E_SERVER_ADDR"
two_more() { [[ $(grep -c ' / ' "$E2E_DIR/server.log") -ge $((requests_before + 2)) ]]; }
if e2e_poll 150 two_more; then
  e2e_check "the next request chooses the served language menu's default" \
    grep -q '&lang=all&' "$E2E_DIR/request.txt"
  e2e_check "the next request sends the served sources with their choices" \
    grep -qF 'menu2[]=101,1,0,0' "$E2E_DIR/request.txt"
else
  e2e_fail "no second request arrived"
fi

e2e_finish
