#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the
# workstation need, skipping those already present, so that a machine with
# everything installed never goes to a package source (and works offline).
# Run as root. With --check it only lists what is missing and fails if
# anything is.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libjpeg62-turbo-dev libsodium-dev
  libpq-dev postgresql-15 postgresql-client-15
  libdcmtk-dev dcmtk orthanc dicom3tools
  libgtest-dev libgmock-dev libbenchmark-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgsf-1-dev libchm-dev fp-utils
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei
  poppler-utils python3-xlrd
  libx11-dev libxcb1-dev libgl-dev
  xvfb xdotool
  clang libclang-rt-14-dev
  dpkg-dev lintian
)

missing_packages() {
  missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

missing_packages
if [ "${1:-}" = "--check" ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]}"
    exit 1
  fi
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # A name that apt satisfies with another package would send every later
  # start to the package source again: each name must now be installed.
  missing_packages
  if [ ${#missing[@]} -gt 0 ]; then
    echo "set-up: still not installed under these names: ${missing[*]}" >&2
    exit 1
  fi
fi
