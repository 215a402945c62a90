#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Window tests use the
# offscreen Qt platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
cd build
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)"
