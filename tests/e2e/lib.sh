# Shared helpers of the end-to-end tests: they drive the real ticker under Wine on an X display
# (Xvfb unless one is given) with a private Wine prefix, as a user would.
#
# A test script sources this file, calls e2e_init, runs checks with e2e_check / e2e_ok /
# e2e_fail and ends with e2e_finish, which prints "N passed, N failed" and sets the exit code.
# Environment honoured: E2E_PREFIX (Wine prefix to reuse), DISPLAY, E2E_KEEP=1 (keep the work
# folder).

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_BUILD=${E2E_BUILD:-$E2E_ROOT/build}
E2E_EXE=$E2E_BUILD/wine/marquella.exe.so
E2E_SERVER=$E2E_BUILD/native/marquella-server
E2E_PASSED=0
E2E_FAILED=0
E2E_KEY='HKCU\Software\Norvale IT\Marquella'
E2E_PIDS=()

e2e_log() { echo "  [$(date +%H:%M:%S)] $*" >&2; }

e2e_init() {
  E2E_NAME=${1:-$(basename "$0" .sh)}
  E2E_DIR=$(mktemp -d "/tmp/marquella-e2e-$E2E_NAME.XXXXXX")
  export LANG=lv_LV.UTF-8 LC_ALL=lv_LV.UTF-8
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=${E2E_PREFIX:-$E2E_BUILD/e2e-prefix}
  if [[ -z "${DISPLAY:-}" ]]; then
    e2e_start_xvfb
  fi
  e2e_prepare_prefix
  trap e2e_cleanup EXIT
  echo "== $E2E_NAME (work folder $E2E_DIR)"
}

# Starts an Xvfb on a free display number and exports DISPLAY.
e2e_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
  done
  echo "cannot start Xvfb" >&2
  return 1
}

# Creates the Wine prefix on first use, with the font replacements of the nine faces and the
# browser setting that records opened addresses into $E2E_DIR/opened.txt.
e2e_prepare_prefix() {
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  if [[ ! -f "$WINEPREFIX/.marquella-fonts" ]]; then
    local r='HKCU\Software\Wine\Fonts\Replacements'
    local pair face font
    for pair in "Verdana=DejaVu Sans" "Arial=Liberation Sans" "Arial Black=DejaVu Sans" \
                "Courier New=Liberation Mono" "Fixedsys=DejaVu Sans Mono" \
                "MS Sans Serif=Liberation Sans" "MS Serif=Liberation Serif" \
                "Tahoma=DejaVu Sans" "Times New Roman=Liberation Serif"; do
      face=${pair%%=*}; font=${pair#*=}
      wine reg add "$r" /v "$face" /d "$font" /f >/dev/null 2>&1
    done
    touch "$WINEPREFIX/.marquella-fonts"
  fi
  cat > "$E2E_DIR/browser.sh" <<SH
#!/bin/sh
echo "\$*" >> "$E2E_DIR/opened.txt"
SH
  chmod +x "$E2E_DIR/browser.sh"
  wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$E2E_DIR/browser.sh" /f >/dev/null 2>&1
  : > "$E2E_DIR/opened.txt"
}

e2e_cleanup() {
  local pid
  e2e_stop_ticker
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wineserver -k 2>/dev/null || true
  [[ "${E2E_KEEP:-0}" == 1 ]] || rm -rf "$E2E_DIR"
}

# ---- settings (the registry key of the ticker) ----
e2e_reset_settings() { wine reg delete "$E2E_KEY" /f >/dev/null 2>&1 || true; }
e2e_set() { wine reg add "$E2E_KEY" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
# Prints the value's text; returns 1 when it does not exist.
# The name is matched as plain text, so names such as "[menu2[]]" work.
e2e_get() {
  wine reg query "$E2E_KEY" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '{
      line = $0; sub(/^[ \t]+/, "", line)
      if (index(line, name) != 1) next
      rest = substr(line, length(name) + 1)
      if (rest !~ /^[ \t]+REG_SZ/) next
      sub(/^[ \t]+REG_SZ[ \t]*/, "", rest); print rest; found = 1; exit
    } END { exit found ? 0 : 1 }'
}

# ---- the ticker ----
# Starts the ticker in $E2E_DIR with the given arguments; its pid is TICKER_PID.
e2e_start_ticker() {
  (cd "$E2E_DIR" && exec wine "$E2E_EXE" "$@" >"$E2E_DIR/ticker.out" 2>&1) &
  TICKER_PID=$!
}
e2e_stop_ticker() {
  if [[ -n "${TICKER_PID:-}" ]] && kill -0 "$TICKER_PID" 2>/dev/null; then
    (cd "$E2E_DIR" && timeout 20 wine "$E2E_EXE" -close >/dev/null 2>&1) || true
    sleep 0.5
    kill "$TICKER_PID" 2>/dev/null || true
  fi
  TICKER_PID=""
}
# Runs the ticker in the foreground (with a time limit in seconds) and returns its exit code.
e2e_run_ticker() {
  local limit=$1; shift
  (cd "$E2E_DIR" && timeout "$limit" wine "$E2E_EXE" "$@" >"$E2E_DIR/ticker.out" 2>&1)
}

# Waits (up to $2 seconds, default 30) until a window whose name matches $1 exists; prints its id.
e2e_wait_window() {
  local pattern=$1 limit=${2:-30} i id
  for i in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
    if [[ -n "$id" ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}
# Same, mapped or not.
e2e_wait_any_window() {
  local pattern=$1 limit=${2:-30} i id
  for i in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n1)
    if [[ -n "$id" ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}
# Waits (up to $2 seconds) until the process $1 has ended.
e2e_wait_exit() {
  local pid=$1 limit=${2:-30} i
  for i in $(seq 1 $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# Polls a command until it succeeds (up to $1 seconds).
e2e_poll() {
  local limit=$1 i; shift
  for i in $(seq 1 $((limit * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Screenshot of one window (id) or of the whole screen ("root") into a PNG file.
e2e_shot() { import -window "$1" "$2" 2>/dev/null; }

# ---- the news server ----
# Starts the news server on a free loopback port; E2E_SERVER_ADDR is "127.0.0.1:PORT".
e2e_start_server() {
  local port
  port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  mkdir -p "$E2E_DIR/server-data"
  "$E2E_SERVER" --listen "127.0.0.1:$port" --data "$E2E_DIR/server-data" "$@" \
      >"$E2E_DIR/server.log" 2>&1 &
  E2E_SERVER_PID=$!
  E2E_PIDS+=($E2E_SERVER_PID)
  E2E_SERVER_ADDR="127.0.0.1:$port"
  e2e_poll 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null
}

# Starts a trivial loopback HTTP listener that answers every request with an empty headline
# document ($1, default below) and logs one line per connection to $E2E_DIR/listener.log, for
# tests that need a reachable server but not the news server. E2E_LISTENER_ADDR is
# "127.0.0.1:PORT".
e2e_start_listener() {
  local reply=${1:-<headlines><timeout>60</timeout><found>0</found></headlines>}
  : > "$E2E_DIR/listener.log"
  python3 - "$E2E_DIR/listener.log" "$reply" > "$E2E_DIR/listener.port" 2>/dev/null <<'PY' &
import socket, sys
log, reply = sys.argv[1], sys.argv[2].encode()
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
print(server.getsockname()[1], flush=True)
while True:
    conn, _ = server.accept()
    conn.settimeout(5)
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":", 1)[1].strip() or 0)
        while len(body) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            body += chunk
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + reply)
    except OSError:
        pass
    conn.close()
    with open(log, "a") as f:
        f.write((head.split(b"\r\n")[0] if data else b"(nothing)").decode("latin-1") + "\n")
PY
  E2E_LISTENER_PID=$!
  E2E_PIDS+=($E2E_LISTENER_PID)
  e2e_poll 10 test -s "$E2E_DIR/listener.port" || return 1
  E2E_LISTENER_ADDR="127.0.0.1:$(head -n1 "$E2E_DIR/listener.port")"
}

# Starts the news server when the build has one, else the trivial listener; E2E_NEWS_ADDR is
# the address to give the ticker with "-server=".
e2e_start_any_server() {
  if [[ -x "$E2E_SERVER" ]] && e2e_start_server; then
    E2E_NEWS_ADDR=$E2E_SERVER_ADDR
  else
    e2e_start_listener || return 1
    E2E_NEWS_ADDR=$E2E_LISTENER_ADDR
  fi
}

# ---- checks ----
e2e_ok() { E2E_PASSED=$((E2E_PASSED + 1)); echo "  ok   $*"; }
e2e_fail() { E2E_FAILED=$((E2E_FAILED + 1)); echo "  FAIL $*"; }
# e2e_check "description" command args...
e2e_check() {
  local what=$1; shift
  if "$@"; then e2e_ok "$what"; else e2e_fail "$what"; fi
}
e2e_finish() {
  echo "$E2E_PASSED passed, $E2E_FAILED failed"
  [[ $E2E_FAILED -eq 0 ]]
}
