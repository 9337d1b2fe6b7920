#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and its benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libgl-dev
    libqt6opengl6-dev qt6-qpa-plugins
    libgtest-dev libgmock-dev libbenchmark-dev
    libpq-dev
    fonts-liberation fonts-dejavu-core
    locales poppler-utils tzdata
)
# Building the Debian package needs dpkg's tools (build flags, library dependencies) and file;
# the extra checks (sanitizers, fuzzing, package checks, the store against a throwaway
# PostgreSQL server from pg_virtualenv) need those and a few more.
case "${1:-}" in
--package) PACKAGES+=(dpkg-dev file) ;;
--extra)
    PACKAGES+=(dpkg-dev file clang libclang-rt-14-dev desktop-file-utils appstream lintian
        postgresql postgresql-common)
    ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The machine-wide folder of the settings file: every lab user may create and write files in
# it, and the sticky bit keeps one user from replacing or removing another user's files or
# planting a link in their place.
if [ ! -d /var/lib/korvalen ]; then
    $SUDO install -d -m 1777 /var/lib/korvalen || true
elif [ ! -k /var/lib/korvalen ] && [ ! -L /var/lib/korvalen ]; then
    $SUDO chmod 1777 /var/lib/korvalen || true
fi
