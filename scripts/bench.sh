#!/usr/bin/env bash
# Builds a Release build in build-bench/ (no tests) and runs every benchmark
# program of bench/, each printing its figures beside their baselines.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWOLAN_BUILD_TESTS=OFF -DWOLAN_BUILD_BENCH=ON >/dev/null
# Only the benchmark programs and what they link: one target per bench/*.cpp.
targets=()
for source in bench/*.cpp; do
  targets+=("$(basename "${source%.cpp}")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no benchmarks in bench/"
  exit 0
fi
cmake --build build-bench -j"$(nproc)" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
status=0
for name in "${targets[@]}"; do
  echo "== ${name}"
  "build-bench/bench/${name}" || status=1
  echo
done
exit $status
