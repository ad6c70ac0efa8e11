#!/usr/bin/env bash
# Throughput of the news server against nginx on the same machine: wrk drives the server with
# the ticker's news POST (personalised 20-item reply, a key per installation) at 64
# connections for 10 s, then drives nginx, started here on another loopback port, serving a
# static file of the same size as the server's reply. Both are told "Connection: close", as
# HTTP/1.0 closes every connection. Prints both rates, their ratio and the server's peak
# memory; the last line is "server_vs_nginx: rps_ratio X (target >= 0.5)".
# Environment: BENCH_BUILD (folder holding native/marquella-server; default build),
# BENCH_SECONDS (default 10), BENCH_CONNECTIONS (default 64).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build}
server=$build/native/marquella-server
seconds=${BENCH_SECONDS:-10}
connections=${BENCH_CONNECTIONS:-64}
for tool in wrk nginx python3 curl; do
  command -v "$tool" >/dev/null || { echo "server_bench: $tool is missing" >&2; exit 1; }
done
[[ -x "$server" ]] || { echo "server_bench: $server not built" >&2; exit 1; }

work=$(mktemp -d /tmp/marquella-server-bench.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'
}
wait_port() {
  local i
  for i in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Installation ids and their pass tokens (the built-in token word and separator).
python3 - "$work/tokens.txt" <<'PY'
import hashlib, sys
with open(sys.argv[1], "w") as out:
    for i in range(256):
        uid = hashlib.md5(b"bench-%d" % i).hexdigest()
        token = "|~marqticks|~1.1.4.1|~" + uid[16:] + "|~"
        out.write(uid + " " + hashlib.md5(token.encode()).hexdigest() + "\n")
PY

server_port=$(free_port)
nice -n 19 "$server" --listen "127.0.0.1:$server_port" --data "$work/data" \
  2>"$work/server.log" &
server_pid=$!
pids+=("$server_pid")
wait_port "$server_port" || { echo "server_bench: server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

export MARQUELLA_BENCH_TOKENS=$work/tokens.txt
export MARQUELLA_BENCH_HOST=127.0.0.1:$server_port

# One reply, to check it and to size nginx's file.
read -r uid pass < "$work/tokens.txt"
curl -s -o "$work/reply.bin" -D "$work/reply.head" -H "Connection: close" \
  --data-binary "&rss=0&menu2[]=101,3,0,1&menu2[]=102,3,0,2&menu2[]=103,3,0,3&menu2[]=104,3,0,4" \
  "http://127.0.0.1:$server_port/?version=1.1.4.1&uid=$uid&win=NT,6,1&pass=$pass&encrypt=yes&compress=yes&lang=all&clicks=0"
grep -q "^HTTP/1.1 200" "$work/reply.head" || { echo "server_bench: the news request failed" >&2; cat "$work/reply.head" >&2; exit 1; }
reply_size=$(stat -c %s "$work/reply.bin")
# The document's own size (the "xml-size" header) tells how many items it holds.
xml_size=$(tr -d '\r' < "$work/reply.head" | awk -F': ' 'tolower($1)=="xml-size"{print $2}')

mkdir -p "$work/nginx/html" "$work/nginx/logs"
head -c "$reply_size" /dev/zero | tr '\0' 'x' > "$work/nginx/html/reply.txt"
nginx_port=$(free_port)
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log $work/nginx/logs/access.log;
  client_body_temp_path $work/nginx/tmp;
  keepalive_timeout 0;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/html;
    location / { }
  }
}
CONF
nice -n 19 nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx/stderr" &
pids+=($!)
wait_port "$nginx_port" || { echo "server_bench: nginx did not start" >&2; cat "$work/nginx/stderr" >&2; exit 1; }

rate() { awk '/^Requests\/sec:/{print $2}' "$1"; }

nice -n 19 wrk -t2 -c"$connections" -d"${seconds}s" -s "$root/bench/server_bench.lua" \
  "http://127.0.0.1:$server_port/" > "$work/wrk-server.txt" 2>&1
nice -n 19 wrk -t2 -c"$connections" -d"${seconds}s" -H "Connection: close" \
  "http://127.0.0.1:$nginx_port/reply.txt" > "$work/wrk-nginx.txt" 2>&1

server_rps=$(rate "$work/wrk-server.txt")
nginx_rps=$(rate "$work/wrk-nginx.txt")
hwm_kb=$(awk '/^VmHWM:/{print $2}' "/proc/$server_pid/status" 2>/dev/null)
errors=$(grep -E "Non-2xx|Socket errors" "$work/wrk-server.txt" | tr '\n' ' ')
echo "reply: $reply_size bytes on the wire, document $xml_size bytes"
echo "server: ${server_rps:-?} requests/s ${errors:+($errors)}"
echo "nginx:  ${nginx_rps:-?} requests/s (static file of $reply_size bytes)"
echo "server peak memory (VmHWM): ${hwm_kb:-?} kB"
if [[ -z "$server_rps" || -z "$nginx_rps" ]]; then
  cat "$work/wrk-server.txt" "$work/wrk-nginx.txt" >&2
  echo "server_vs_nginx: rps_ratio 0 (target >= 0.5)"
  exit 1
fi
ratio=$(awk -v a="$server_rps" -v b="$nginx_rps" 'BEGIN{printf "%.2f", a / b}')
echo "server_vs_nginx: rps_ratio $ratio (target >= 0.5)"
