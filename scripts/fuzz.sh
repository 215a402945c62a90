#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang with address and undefined
# sanitizers) into build-fuzz and runs each of them: first every input kept
# in fuzz/regressions/<target>/, then fuzzing from fuzz/corpus/<target>/ for
# the given time.
#   scripts/fuzz.sh [SECONDS | --short] [TARGET...]
# SECONDS per target, 600 by default; --short runs 5 s each (the test
# command uses it). New corpus entries go to build-fuzz/corpus/<target>/,
# crashing inputs to build-fuzz/crashes/<target>/. Exits non-zero when a
# target crashed or broke its checks.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
if [ $# -gt 0 ]; then
  case "$1" in
    --short) seconds=5; shift ;;
    ''|*[!0-9]*) ;;
    *) seconds=$1; shift ;;
  esac
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(ini_file template_file wrap_report_text dropped_picture stored_picture edb_open worklist_response)
fi

CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

# The Qt parts need no display; leaks of Qt's global caches are no finding.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

summary=()
failed=0
for t in "${targets[@]}"; do
  exe=build-fuzz/fuzz_$t
  log=build-fuzz/fuzz_$t.log
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  : >"$log"
  status=ok
  regressions=(fuzz/regressions/"$t"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$exe" -timeout=25 "${regressions[@]}" >>"$log" 2>&1; then
      status="REGRESSION FAILED (see $log)"
    fi
  else
    regressions=()
  fi
  if [ "$status" = ok ]; then
    if ! "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "fuzz/corpus/$t" >>"$log" 2>&1; then
      status="CRASH (see $log and build-fuzz/crashes/$t/)"
    fi
  fi
  [ "$status" = ok ] || failed=1
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  summary+=("$(printf '%-18s %-4s regressions %-3s runs %-9s cov %-6s %s' "$t" "${seconds}s" \
    "${#regressions[@]}" "${runs:-?}" "${cov:-?}" "$status")")
done

echo "fuzzing summary:"
printf '  %s\n' "${summary[@]}"
exit "$failed"
