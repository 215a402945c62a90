#!/usr/bin/env bash
# Builds the Debian package build-package/wolanws_VERSION_amd64.deb with
# CPack: a stripped RelWithDebInfo build of the two programs and what they
# link (no tests, no benchmarks) in a build folder of its own, installed
# into /usr. Prints the package's path on its last line. Needs dpkg-dev
# (dpkg-shlibdeps computes the Depends line); scripts/setup-deps.sh installs
# it. Check the result with `lintian build-package/wolanws_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build-package
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The same compile flags as the everyday build, so that ccache serves what
# it already compiled; the link adds Debian's RELRO and immediate binding.
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWOLAN_BUILD_TESTS=OFF -DWOLAN_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now" \
  "${launcher[@]}" >/dev/null
cmake --build "$folder" -j"${WOLAN_JOBS:-$(nproc)}"
rm -f "$folder"/wolanws_*.deb
(cd "$folder" && cpack -G DEB >/dev/null)
ls "$PWD/$folder"/wolanws_*_amd64.deb
