#!/bin/bash
# What "make run" runs: the news server with its demo content (when the build has it) on
# 127.0.0.1:8080 and the ticker against it through scripts/marquella. Without a display the
# ticker runs on Xvfb and screenshots land in the folder the launcher prints. Ctrl-C closes the
# ticker (it saves its settings) and then stops the server. MARQUELLA_SERVER and
# MARQUELLA_DEMO_ADDRESS choose another server program and address.
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
server=${MARQUELLA_SERVER:-$root/build/native/marquella-server}
address=${MARQUELLA_DEMO_ADDRESS:-127.0.0.1:8080}
server_pid=""
launcher_pid=""

stop_server() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
}
trap stop_server EXIT

if [[ -x "$server" ]]; then
  # Its own session: Ctrl-C reaches the scripts only, which stop the server after the ticker.
  setsid "$server" --listen "$address" &
  server_pid=$!
  for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/${address%:*}/${address##*:}") 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { echo "run-demo: the news server did not start" >&2; exit 1; }
    sleep 0.1
  done
  echo "run-demo: news server on $address (pid $server_pid)"
else
  echo "run-demo: $server is not built; the ticker will show what it does without a server"
fi

# The ticker's working folder, where "-debug" leaves its log and dump files.
workdir=${MARQUELLA_DEMO_DIR:-$root/build/demo}
mkdir -p "$workdir" && cd "$workdir" || exit 1
echo "run-demo: starting the ticker in $workdir; Ctrl-C ends the demo"
"$root/scripts/marquella" "-server=$address" "$@" &
launcher_pid=$!
# Ctrl-C is passed on as TERM: a background job of a script ignores INT. The launcher then
# closes the ticker cleanly.
trap 'kill -TERM "$launcher_pid" 2>/dev/null' INT TERM
while :; do
  wait "$launcher_pid"
  rc=$?
  kill -0 "$launcher_pid" 2>/dev/null || break
done
exit "$rc"
