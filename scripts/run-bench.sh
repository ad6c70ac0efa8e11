#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs of the native build (bench/*_bench.cpp)
# and the scripted ones (bench/*.sh: Wine paint cost, server throughput). Each ends with lines
# "NAME: FIGURE VALUE (target OP VALUE)"; the summary at the end repeats them.
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/bench
mkdir -p "$out"
: > "$out/summary.txt"
for exe in build/native/*_bench; do
  [[ -x "$exe" ]] || continue
  name=$(basename "$exe")
  echo "== $name"
  nice -n 5 "$exe" 2>&1 | tee "$out/$name.log"
  grep -E '^[a-z0-9_]+: .+\(target .+\)$' "$out/$name.log" >> "$out/summary.txt"
done
for script in bench/*.sh; do
  [[ -e "$script" ]] || continue
  name=$(basename "$script" .sh)
  echo "== $name"
  bash "$script" 2>&1 | tee "$out/$name.log"
  grep -E '^[a-z0-9_]+: .+\(target .+\)$' "$out/$name.log" >> "$out/summary.txt"
done
echo
echo "== summary"
cat "$out/summary.txt"
