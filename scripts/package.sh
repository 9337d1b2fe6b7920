#!/usr/bin/env bash
# Builds the Debian package build-package/korvalen_<version>_amd64.deb from the README's build
# (build/, made with Debian's hardening flags): its program and emulator are built there if
# they are not yet, installed under /usr, stripped and packed by CPack, their library
# dependencies found by dpkg-shlibdeps. Install it with: apt install ./korvalen_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps and file, besides the build's own packages.
bash scripts/packages.sh --package

rm -f build-package/korvalen_*.deb
# The same settings as the README's two commands, so that a build they made is used as it is.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALEN_WERROR=ON >/dev/null
cmake --build build --target korvalen korvalen-instrument-emulator korvalen_packaging_docs
cpack --config build/CPackConfig.cmake -B build-package >/dev/null
ls build-package/korvalen_*_amd64.deb
