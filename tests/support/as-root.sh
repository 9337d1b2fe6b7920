#!/bin/sh
# Runs a test program whose tests need root's powers: mounting a small tmpfs (full disks) and
# acting as another user (the shared folders, devices of another group). As root it runs as it
# is. Otherwise it runs in a user namespace of its own, where this user is root over a mount
# namespace of its own and, with the system's subordinate ids (newuidmap from "uidmap" and a
# range in /etc/subuid), may act as other users; the real system is untouched. Where the kernel
# allows neither, the program runs as it is and those tests say why they skip.
if [ "$(id -u)" -eq 0 ]; then
    exec "$@"
fi
# The probes hold none of the caller's output open: where the kernel refuses the namespace
# (a chroot, say), --map-auto's helper child is left waiting for ever, and a test runner that
# reads the output would wait with it.
probe() {
    timeout 10 unshare "$@" true </dev/null >/dev/null 2>&1
}
if probe --user --map-root-user --mount; then
    if probe --user --map-root-user --map-auto --mount; then
        exec unshare --user --map-root-user --map-auto --mount "$@"
    fi
    exec unshare --user --map-root-user --mount "$@"
fi
exec "$@"
