#!/usr/bin/env bash
# Installs what is missing, builds and starts the workstation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
exec ./build/wolanws
