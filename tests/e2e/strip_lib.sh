# Helpers of the strip's end-to-end tests (sourced after lib.sh, after e2e_init). They run the
# strip host (strip_host_win.exe: the real strip window, scroll thread and painting, fed from a
# headline document file) and read what it shows: screenshots, its status file, its window.

STRIP_HOST=$E2E_BUILD/wine/strip_host_win.exe.so
STRIP_IMAGE="python3 $E2E_ROOT/tests/e2e/strip_image.py"
STRIP_ART=$E2E_ROOT/resources
STRIP_PID=""

# strip_doc NAME: writes stdin (UTF-8) to $E2E_DIR/NAME as Windows-1257, as the server sends it.
strip_doc() { iconv -f UTF-8 -t WINDOWS-1257 > "$E2E_DIR/$1"; }

# A document of four styled headlines: two web links, a local-file link and one without link.
strip_doc_news() {
  strip_doc "$1" <<'DOC'
<timeout>60</timeout><found>4</found>
<item><text><content>Pirmā ziņa: </content><color>CC0000</color><font>0</font><size>0</size><bold>yes</bold></text><text><content>Rīgā šodien saulains</content><color>000000</color><font>1</font></text><href>http://example.com/one</href></item>
<item><text><content>Otrā: </content><color>008800</color><font>3</font><size>1</size><italic>yes</italic></text><text><content>ēģīķļņšūž ĀĒĪŪ</content><color>0000CC</color><font>8</font><size>2</size><bold>yes</bold><italic>yes</italic><underline>yes</underline><strikeout>yes</strikeout></text><href>file:///etc/passwd</href></item>
<item><text><content>Trešā ziņa ar saiti</content><color>660066</color><font>7</font><size>-1</size><underline>yes</underline></text><href>HTTPS://example.com/three</href></item>
<item><text><content>Ceturtā bez saites</content><color>333333</color><font>2</font></text><href></href></item>
<meta></meta>
DOC
}

# A document whose headlines are all marked not-news.
strip_doc_no_news() {
  strip_doc "$1" <<'DOC'
<timeout>60</timeout><found>2</found>
<item><text><content>Paziņojums</content></text><notnews>1</notnews></item>
<item><text><content>Vēl viens</content></text><notnews>1</notnews><donothide>2</donothide></item>
<meta></meta>
DOC
}

# strip_start DOC [host options...]: starts the host with its status and watch files and waits
# until it has written its first status.
strip_start() {
  local doc=$1; shift
  rm -f "$E2E_DIR/status.txt" "$E2E_DIR/next.txt"
  (cd "$E2E_DIR" && exec wine "$STRIP_HOST" -doc="$doc" -status=status.txt -watch=next.txt "$@" \
      >"$E2E_DIR/host.out" 2>&1) &
  STRIP_PID=$!
  E2E_PIDS+=("$STRIP_PID")
  e2e_poll 60 test -s "$E2E_DIR/status.txt"
}

# Sends the close request and waits for the host to end; returns 1 when it does not.
strip_stop() {
  [[ -n "$STRIP_PID" ]] || return 0
  (cd "$E2E_DIR" && timeout 20 wine "$STRIP_HOST" -close >/dev/null 2>&1)
  e2e_wait_exit "$STRIP_PID" 20 || { kill "$STRIP_PID" 2>/dev/null; STRIP_PID=""; return 1; }
  STRIP_PID=""
}

# strip_status KEY: the value the host last wrote for KEY.
strip_status() {
  tr -d '\r' < "$E2E_DIR/status.txt" 2>/dev/null | sed -n "s/^$1=//p"
}
strip_status_is() { [[ "$(strip_status "$1")" == "$2" ]]; }

# The strip's X window (mapped or not).
strip_window() { xdotool search --name '^Marquella$' 2>/dev/null | head -n1; }
strip_mapped() {
  local id; id=$(strip_window)
  [[ -n "$id" ]] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'
}
strip_unmapped() { ! strip_mapped; }

# strip_slot_x K WIDTH: screen x of the left edge of slot K where the slot lies wholly on the
# strip, left of the logo; fails when it is nowhere whole. Reads the host's status.
strip_slot_x() {
  python3 - "$E2E_DIR/status.txt" "$1" <<'PY'
import sys
st = dict(l.strip().split('=', 1) for l in open(sys.argv[1]) if '=' in l)
k = int(sys.argv[2])
w = [int(x) for x in st['widths'].split(',')]
first, off, cx = int(st['first']), int(st['offset']), int(st['client_x'])
left, top, right, bottom = map(int, st['window'].split(','))
client_w = (right - left) - 2 * (cx - left)
x, i = -off, first
while x < client_w - 109:
    if i == k and x >= 0 and x + w[k] < client_w - 109:
        print(cx + x)
        sys.exit(0)
    x += max(w[i], 0)
    i = (i + 1) % len(w)
sys.exit(1)
PY
}

# strip_slot_width K: the measured width of slot K.
strip_slot_width() { strip_status widths | cut -d, -f$(($1 + 1)); }

# Middle row of the strip on the screen, and a point on it away from the logo.
strip_mid_y() { echo $(( $(strip_status client_y) + 5 )); }

strip_finish() {
  strip_stop || e2e_fail "the host ended on the close request"
  e2e_finish
}
