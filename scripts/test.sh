#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Window tests use the
# offscreen Qt platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
# The installed-package test unpacks the Debian package; built here with
# every core, the test's own call finds it up to date.
bash scripts/package.sh
# A short run of every fuzz target with its kept crash inputs; its result
# counts after ctest, whose summary stays the last thing printed.
fuzz_status=0
bash scripts/fuzz.sh --short || fuzz_status=$?
cd build
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)"
exit "$fuzz_status"
