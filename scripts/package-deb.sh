#!/usr/bin/env bash
# Builds the release program and its Debian package: build/release/quillmere_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DQM_TEST_BUILD=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build/release --target quillmere qm_page_extension qm_package_files >&2
(cd build/release && cpack -G DEB >/dev/null)
ls build/release/quillmere_"$(cat VERSION)"_amd64.deb
