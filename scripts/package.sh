#!/usr/bin/env bash
# Builds the Debian package build-package/korvalen_<version>_amd64.deb: a build with Debian's
# hardening flags, installed under /usr, stripped and packed by CPack, its library
# dependencies found by dpkg-shlibdeps. Install it with: apt install ./korvalen_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-buildflags, dpkg-shlibdeps and file, besides the build's own packages.
bash scripts/packages.sh --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

rm -f build-package/korvalen_*.deb
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_INSTALL_PREFIX=/usr -DKORVALEN_BUILD_TESTS=OFF -DKORVALEN_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/korvalen_*_amd64.deb
