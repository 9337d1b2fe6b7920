#!/usr/bin/env bash
# A headless desktop for the screen-reader checks, to be sourced inside dbus-run-session: an X
# server, the accessibility bus with its registry, and speech that goes nowhere (a speech
# server whose audio has no device would block at its first utterance).
#
#   start_desktop WORKDIR      sets DISPLAY, HOME, XDG_* and the bus; starts Xvfb
#   stop_desktop               ends what start_desktop started
set -euo pipefail

desktop_pids=()

start_desktop() {
    local work="$1"
    mkdir -p "$work/home" "$work/runtime" "$work/config/speech-dispatcher/modules"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
    export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
    # libao's null device takes the synthesised sound and throws it away.
    echo "default_driver=null" >"$HOME/.libao"
    cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
LogLevel 2
CONF
    cp /etc/speech-dispatcher/modules/espeak-ng.conf "$XDG_CONFIG_HOME/speech-dispatcher/modules/"

    local display=":$((90 + RANDOM % 400))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    desktop_pids+=($!)
    export DISPLAY="$display"
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdpyinfo >/dev/null 2>&1 || { echo "desktop: Xvfb did not start" >&2; return 1; }

    # The accessibility bus and its registry; Qt and the listeners find it through the X root
    # window's AT_SPI_BUS property, which the launcher sets.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
    desktop_pids+=($!)
    for _ in $(seq 1 100); do
        xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix: && break
        sleep 0.1
    done
    gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null || true
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
    export QT_QPA_PLATFORM=xcb
    unset QT_QPA_PLATFORMTHEME
}

stop_desktop() {
    local pid
    for pid in "${desktop_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${desktop_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    desktop_pids=()
}

# A settings folder with a project, channel 1 a calibrated "Ca" electrode with temperature
# sensor 1, channel 2 a calibrated "H (pH)" one: enough for the acquisition page.
write_settings() {
    local dir="$1"
    mkdir -p "$dir"
    /usr/bin/python3 - "$dir/FourCh.ini" <<'PY'
import sys
sep = "\x0f"
def fields(*items):
    return sep.join(items)
lines = [
    "[Project Info]", "Project Name=Soil run", "Experimentator=Ann",
    "[Electrodes Info]",
    "Channel One=" + fields("Ca", "CA-1", "Ag/AgCl", "R-1", "N/A", "1"),
    "Channel Two=" + fields("H (pH)", "PH-2", "Ag/AgCl", "R-2", "N/A", "0"),
    "[Calibration Info]",
    "Channel One=" + fields("08:15:00 05.Mar.2026", "2", "0", "1;100", "10;130"),
    "Channel Two=" + fields("08:20:00 05.Mar.2026", "2", "0", "4;177", "7;0"),
]
with open(sys.argv[1], "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
PY
}
