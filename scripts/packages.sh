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
    libqt6opengl6-dev qt6-qpa-plugins libxkbcommon-dev uidmap
    libgtest-dev libgmock-dev libbenchmark-dev
    libpq-dev
    fonts-liberation fonts-dejavu-core
    locales poppler-utils tzdata
)
# Building the Debian package needs dpkg's tools (build flags, library dependencies) and file;
# the extra checks (sanitizers, fuzzing, package checks, the CSV export in LibreOffice Calc, the
# store against a throwaway PostgreSQL server from pg_virtualenv, the screen-reader walk) need
# those and a few more: the walk runs Orca with its speech server on a headless X server and its
# own accessibility bus, presses keys with xdotool and listens to the events with pyatspi.
case "${1:-}" in
--package) PACKAGES+=(dpkg-dev file) ;;
--extra)
    PACKAGES+=(dpkg-dev file clang libclang-rt-14-dev desktop-file-utils appstream lintian
        libreoffice-calc-nogui python3 postgresql postgresql-common
        orca speech-dispatcher speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins
        espeak-ng at-spi2-core dbus xvfb x11-utils xdotool python3-pyatspi gir1.2-atspi-2.0)
    ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Another apt, or a desktop's background updater, may hold the package locks: wait for it (up
# to ten minutes) instead of failing. apt-get install waits by itself and says so; apt-get
# update does not honour the time-out for its lists lock, so it is retried here.
lock_wait=600
apt_update() {
    local log waited=0 rc
    log="$(mktemp)"
    while true; do
        set +e
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" \
            update >"$log" 2>&1
        rc=$?
        set -e
        # apt's own complaint about the lock would repeat at every try: only ours is shown.
        if [ "$rc" -ne 0 ] && grep -q "Could not get lock" "$log" && [ "$waited" -lt "$lock_wait" ]; then
            if [ "$waited" -eq 0 ] || [ $((waited % 60)) -eq 0 ]; then
                echo "packages: another package manager is running; waiting for it to finish" \
                    "(${waited} s of ${lock_wait} s)" >&2
            fi
            sleep 5
            waited=$((waited + 5))
            continue
        fi
        cat "$log"
        rm -f "$log"
        return "$rc"
    done
}
if [ "${#missing[@]}" -gt 0 ]; then
    apt_update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" \
        install -y --no-install-recommends "${missing[@]}"
fi
# The machine-wide folder of the settings file: every lab user may create and write files in
# it, and the sticky bit keeps one user from replacing or removing another user's files or
# planting a link in their place.
if [ ! -d /var/lib/korvalen ]; then
    $SUDO install -d -m 1777 /var/lib/korvalen || true
elif [ ! -k /var/lib/korvalen ] && [ ! -L /var/lib/korvalen ]; then
    $SUDO chmod 1777 /var/lib/korvalen || true
fi
