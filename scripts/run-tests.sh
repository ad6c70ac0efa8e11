#!/usr/bin/env bash
# Builds and runs every test, then prints one closing line "N passed, N failed".
#  1. native unit tests of the core (and of the server), plain and under ASan/UBSan
#  2. Win32 layer tests under Wine (build/wine/marquella_wine_tests.exe)
#  3. end-to-end tests/e2e/*_test.sh: server and ticker under Wine on Xvfb
# Set ONLY=native|asan|wine|e2e to run one stage; E2E=name to run one end-to-end script.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
passed=0
failed=0
stage_failed=()
logdir=$root/build/test-logs
mkdir -p "$logdir"

# Adds the counts of a finished test program's output to the totals.
count() {
  local log=$1 rc=$2 name=$3 p f
  if grep -q '^\[==========\]' "$log"; then           # GoogleTest
    p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -n1 | grep -oE '[0-9]+' | head -n1)
    f=$(grep -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -n1 | grep -oE '[0-9]+' | head -n1)
  else                                               # our own "N passed, N failed"
    p=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n1 | awk '{print $1}')
    f=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n1 | awk '{print $3}')
  fi
  p=${p:-0}; f=${f:-0}
  if [[ $rc -ne 0 && $f -eq 0 ]]; then f=1; fi      # a crash or a failed build counts
  passed=$((passed + p)); failed=$((failed + f))
  if [[ $f -ne 0 ]]; then stage_failed+=("$name"); fi
  echo "-- $name: $p passed, $f failed (log: ${log#$root/})"
}

# Runs a program, shows its output and counts it.
run() {
  local name=$1; shift
  local log=$logdir/$name.log
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  count "$log" "${PIPESTATUS[0]}" "$name"
}

want() { [[ -z "${ONLY:-}" || "${ONLY}" == "$1" ]]; }

build() {
  local name=$1; shift
  if ! "$@" >"$logdir/build-$name.log" 2>&1; then
    tail -n 40 "$logdir/build-$name.log"
    echo "-- build $name failed"
    failed=$((failed + 1)); stage_failed+=("build-$name")
    return 1
  fi
}

if want native; then
  if build native make --no-print-directory native JOBS=$jobs; then
    run native build/native/marquella_tests
    [[ -x build/native/server/marquella_server_tests ]] &&
      run server build/native/server/marquella_server_tests
  fi
fi

if want asan; then
  if build asan make --no-print-directory asan JOBS=$jobs; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      run native-asan build/asan/marquella_tests
    [[ -x build/asan/server/marquella_server_tests ]] &&
      ASAN_OPTIONS=detect_leaks=1 run server-asan build/asan/server/marquella_server_tests
  fi
fi

xvfb_pid=""
if want wine || want e2e; then
  if build wine make --no-print-directory wine JOBS=$jobs; then
    if [[ -z "${DISPLAY:-}" ]]; then
      for n in $(seq 70 89); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
        break
      done
    fi
    export E2E_PREFIX=$root/build/e2e-prefix
    if want wine && [[ -e build/wine/marquella_wine_tests.exe.so ]]; then
      run wine bash -c "source tests/e2e/lib.sh; e2e_init wine-layer >/dev/null; \
        cd build/wine && wine ./marquella_wine_tests.exe.so"
    fi
    if want e2e; then
      # End-to-end tests also need the native build (the news server and tools).
      [[ -e build/native/marquella_tests ]] || build native make --no-print-directory native JOBS=$jobs
      for script in tests/e2e/*_test.sh; do
        [[ -e "$script" ]] || continue
        name=$(basename "$script" .sh)
        [[ -n "${E2E:-}" && "$E2E" != "$name" ]] && continue
        run "e2e-$name" timeout 900 bash "$script"
      done
    fi
  fi
fi
[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null

echo
if ((${#stage_failed[@]})); then echo "failing: ${stage_failed[*]}"; fi
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
