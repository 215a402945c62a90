#!/usr/bin/env bash
# Installs what is missing, builds the workstation and its tool (only what
# they link: no tests, benchmarks or fuzz targets) and starts the workstation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target wolanws wolanws-tool
exec ./build/wolanws
