#!/usr/bin/env bash
# Paint cost of the strip under Wine on Xvfb. Runs the real strip (strip_host_win.exe: the
# ticker's window procedure, scroll thread, painting and fonts) for 30 s at fast speed with a
# full strip of styled headlines and reads its CPU time (utime + stime in /proc/PID/stat), then
# in the same run the reference program paint_reference_win.exe, which invalidates a window of
# the same size at the same rate and only BitBlts an empty memory bitmap. Last, the strip hidden
# by autohide for 30 s. Prints both CPU figures and the ratio, and ends with the lines
#   paint_cpu: ratio X (target <= 2)
#   hidden_cpu: percent_of_core X (target < 1)
# BENCH_SECONDS changes the measuring time; E2E_BUILD the build folder (default build/).
set -uo pipefail
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_init paint_bench >/dev/null
source "$E2E_ROOT/tests/e2e/strip_lib.sh"
SECONDS_RUN=${BENCH_SECONDS:-30}
REFERENCE=$E2E_BUILD/wine/paint_reference_win.exe.so
ticks_per_s=$(getconf CLK_TCK)

# A full strip: 40 headlines of several runs in every face, size and style.
{
  echo "<timeout>60</timeout><found>40</found>"
  for i in $(seq 0 39); do
    echo -n "<item>"
    for r in 0 1 2; do
      echo -n "<text><content>Ziņa $i, daļa $r: ūdens, ēnas, ķirbji</content>"
      printf '<color>%02X%02X%02X</color>' $((i * 6 % 256)) $((r * 80)) $((200 - i * 4))
      echo -n "<font>$(((i + r) % 9))</font><size>$(((i + r) % 5 - 2))</size>"
      ((i % 2)) && echo -n "<bold>yes</bold>"
      ((r == 1)) && echo -n "<italic>yes</italic>"
      ((i % 3 == 0)) && echo -n "<underline>yes</underline>"
      ((i % 7 == 0)) && echo -n "<strikeout>yes</strikeout>"
      echo -n "</text>"
    done
    echo "<href>http://example.com/$i</href></item>"
  done
  echo "<meta></meta>"
} | strip_doc full.txt
strip_doc_no_news nonews.txt
xdotool mousemove 1 1

# cpu_ticks PID: user + system clock ticks of the process so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# program_pid NAME: the running process whose command line names NAME.
program_pid() { pgrep -n -f "$1" | head -n1; }
# measure NAME: CPU seconds NAME uses in SECONDS_RUN seconds, after a warm-up.
measure() {
  local pid t0 t1
  pid=$(program_pid "$1")
  [[ -n "$pid" ]] || { echo "no process $1" >&2; echo 0; return 1; }
  sleep 3
  t0=$(cpu_ticks "$pid")
  sleep "$SECONDS_RUN"
  t1=$(cpu_ticks "$pid")
  python3 -c "print('%.2f' % (($t1 - $t0) / $ticks_per_s))"
}

strip_start full.txt -speed=1 -x=0 -y=200 -width=1280 >/dev/null
e2e_poll 30 strip_mapped
height=$(xwininfo -id "$(strip_window)" 2>/dev/null | sed -n 's/ *Height: //p')
ticker_cpu=$(measure strip_host_win.exe)
e2e_shot "$(strip_window)" "$E2E_DIR/bench-strip.png"
strip_stop

(cd "$E2E_DIR" && exec wine "$REFERENCE" -width=1280 -height="$height" -x=0 -y=200 \
    >/dev/null 2>&1) &
ref_pid=$!
E2E_PIDS+=("$ref_pid")
e2e_poll 30 bash -c "xdotool search --onlyvisible --name '^Marquella paint reference$' | grep -q ."
reference_cpu=$(measure paint_reference_win.exe)
kill "$ref_pid" 2>/dev/null
e2e_wait_exit "$ref_pid" 10

strip_start nonews.txt -autohide=1 >/dev/null
sleep 2
hidden_cpu=$(measure strip_host_win.exe)
strip_stop

echo "strip ${height}px high, 1280 wide, fast speed, $SECONDS_RUN s"
echo "ticker CPU: $ticker_cpu s"
echo "reference CPU: $reference_cpu s"
echo "hidden ticker CPU: $hidden_cpu s"
python3 - "$ticker_cpu" "$reference_cpu" "$hidden_cpu" "$SECONDS_RUN" <<'PY'
import sys
ticker, reference, hidden, seconds = map(float, sys.argv[1:])
ratio = ticker / reference if reference > 0 else float('inf')
print('paint_cpu: ratio %.2f (target <= 2)' % ratio)
print('hidden_cpu: percent_of_core %.2f (target < 1)' % (100.0 * hidden / seconds))
PY
