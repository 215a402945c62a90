#!/usr/bin/env bash
# Builds a Release build in build-bench/ (no tests; four jobs, the machine
# is shared) and runs every benchmark program of bench/, each printing its
# figures beside their baselines measured in the same run. Those that work
# on a database run on sample databases of 10,000 and of 100,000
# examinations (made once, kept in the temp folder under wolan-bench/, the
# department's server and its copy of the sample there too). Ends with one
# table of every figure.
#
#   bash scripts/bench.sh [SIZE ...]     default sizes: 10000 100000
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
  sizes=(10000 100000)
fi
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
cmake --build build-bench -j4 --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen

# The programs that take a database size; the others run once.
sized=" bench_records bench_save bench_search bench_startup bench_department bench_backup bench_signoff "
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run() {
  echo "== $*"
  "build-bench/bench/$1" "${@:2}" | tee -a "$log" || status=1
  echo
}
for name in "${targets[@]}"; do
  if [[ "$sized" == *" $name "* ]]; then
    continue
  fi
  run "$name"
done
first=1
for size in "${sizes[@]}"; do
  for name in "${targets[@]}"; do
    if [[ "$sized" != *" $name "* ]]; then
      continue
    fi
    if [ "$name" = bench_startup ] && [ $first -eq 0 ]; then
      # Start-up does not depend on the size: only the login is measured again.
      run "$name" --exams "$size" --no-start-up
    else
      run "$name" --exams "$size"
    fi
  done
  first=0
done

echo "== all figures (ours beside the baseline measured in the same run)"
echo "| figure | examinations | ours | baseline | ratio | budget | verdict |"
echo "|---|---|---|---|---|---|---|"
grep '^| ' "$log" || true
if grep -q '| MISSED |$' "$log"; then
  echo "some figures missed their budget"
  status=1
fi
exit $status
