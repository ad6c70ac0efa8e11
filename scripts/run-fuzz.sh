#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz, then runs each one for the given number of
# seconds on its seed corpus fuzz/corpus/<name without _fuzz>/.
#   scripts/run-fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/run-fuzz.sh 600 markup charset
# Inputs the fuzzer finds go to build/fuzz/corpus/<target>/, crashes to build/fuzz/artifacts/;
# the seed corpus in the repository is only read. FUZZ_BUILD=DIR builds elsewhere. Ends with one line per target and exits
# non-zero when any target failed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
out=${FUZZ_BUILD:-build/fuzz}   # another build folder may be given, e.g. for parallel sessions

# The top CMakeLists gives -fsanitize=fuzzer only to each target's own file; the code under
# test lives in the core library, which needs coverage instrumentation too, or the fuzzer runs
# blind there. fuzzer-no-link instruments everything without linking libFuzzer's main twice.
cmake -S . -B "$out" -DMARQUELLA_FUZZ=ON -DMARQUELLA_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$out.cmake.log" 2>&1 ||
  { cat "$out.cmake.log"; echo "fuzz: cmake failed"; exit 1; }

targets=()
if (($#)); then
  for t in "$@"; do targets+=("${t%_fuzz}_fuzz"); done
else
  for src in fuzz/*_fuzz.cpp; do
    [[ -e "$src" ]] && targets+=("$(basename "$src" .cpp)")
  done
fi
((${#targets[@]})) || { echo "fuzz: no targets"; exit 1; }

make -C "$out" -j2 "${targets[@]}" || { echo "fuzz: build failed"; exit 1; }

mkdir -p "$out/artifacts"
results=()
status=0
for target in "${targets[@]}"; do
  short=${target%_fuzz}
  seeds=fuzz/corpus/$short
  work=$out/corpus/$target
  mkdir -p "$work" "$seeds"
  echo "== $target: $seconds s"
  start=$(date +%s)
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$out/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" "$work" "$seeds" \
      2>&1 | tee "$out/$target.log" | grep -vE '^#[0-9]+\s+(NEW|REDUCE|pulse)'
  rc=${PIPESTATUS[0]}
  took=$(($(date +%s) - start))
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$out/$target.log" | grep -oE '[0-9]+$')
  if ((rc == 0)); then
    results+=("$target: ok, ${took}s, ${runs:-?} runs")
  else
    results+=("$target: FAILED (exit $rc) after ${took}s, see $out/$target.log and $out/artifacts/")
    status=1
  fi
done
echo
printf '%s\n' "${results[@]}"
exit $status
