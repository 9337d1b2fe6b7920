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
if unshare --user --map-root-user --map-auto --mount true 2>/dev/null; then
    exec unshare --user --map-root-user --map-auto --mount "$@"
fi
if unshare --user --map-root-user --mount true 2>/dev/null; then
    exec unshare --user --map-root-user --mount "$@"
fi
exec "$@"
