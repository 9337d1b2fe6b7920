#!/usr/bin/env bash
# Proves the README's two commands on a fresh Debian 12 machine: makes a minimal Debian root
# with debootstrap, clones this repository into it, and runs there, first as an ordinary user
# who may use sudo (the packages come in through sudo) and then as root,
#   1. bash scripts/test.sh   (packages, build, every test; skipped tests are listed)
#   2. bash scripts/run.sh    (packages, build, start), under xvfb-run with a time-out, checking
#                             that the splash window appears within 60 s.
# With --package it instead builds the Debian package here, installs it into a fresh root with
# apt (no recommended packages) and checks "korvalen --version", the help texts in
# /usr/share/korvalen, the shared settings folder, that "man korvalen" names every option of
# --help, and the splash of the program started by a user outside the group dialout.
#
# Slow (a Debian root, the Qt development packages and a full build): run it by hand whenever
# the set-up changes, not in every CI run. Needs root (debootstrap, chroot, mounts) and the
# network to the Debian mirror.
#
#   bash scripts/fresh-check.sh [--package] [--keep] [--root DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"

mode=commands
keep=0
root=""
while [ $# -gt 0 ]; do
    case "$1" in
    --package) mode=package ;;
    --keep) keep=1 ;;
    --root)
        root="$2"
        shift
        ;;
    *)
        echo "usage: $0 [--package] [--keep] [--root DIR]" >&2
        exit 2
        ;;
    esac
    shift
done

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-check: needs root (debootstrap, chroot, mounts)" >&2
    exit 2
fi
for tool in debootstrap chroot git; do
    command -v "$tool" >/dev/null || {
        echo "fresh-check: $tool is missing (apt-get install debootstrap git)" >&2
        exit 2
    }
done

[ -n "$root" ] || root="$(mktemp -d /var/tmp/korvalen-fresh.XXXXXX)"
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    if [ "$keep" -eq 0 ]; then
        rm -rf --one-file-system "$root"
    else
        echo "fresh-check: the root stays in $root"
    fi
}
trap cleanup EXIT

echo "== debootstrap --variant=minbase bookworm into $root"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
    {
        tail -20 "$root.debootstrap.log" >&2
        exit 1
    }
rm -f "$root.debootstrap.log"
# mktemp made the root's top folder 0700: as "/" of the fresh system it must let users in (the
# lab user of --package, and apt's own download user _apt).
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
    mkdir -p "$root/$m"
    mount --bind "/$m" "$root/$m"
    mounted+=("$root/$m")
done

in_root() {
    # A mount namespace whose root is the fresh system (pivot_root, not a chroot): the kernel
    # refuses user namespaces to a chrooted process, and an ordinary user's tests need them.
    unshare --mount --fork -- /bin/bash -c '
        mount --make-rprivate / && mount --rbind "$1" "$1" && cd "$1" &&
            mkdir -p .old-root && pivot_root . .old-root && umount -l /.old-root &&
            exec /usr/sbin/chroot / /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
                LANG=C.UTF-8 bash -c "$2"' in-root "$root" "$1"
}

# Only what the check itself needs beyond a minimal root: git to clone, a virtual display to
# see the window. The README's commands install everything else themselves.
echo "== tools of the check (git, xvfb) in the fresh root"
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates xvfb xauth x11-utils >/dev/null"

splash_check() {
    # Starts the command under a virtual display and waits up to 60 s for a window of the
    # program of the splash's size (589 x 417) to be mapped. The time-out then ends it.
    local command="$1"
    # xvfb-run -a takes the first display number without a lock file in the root's /tmp, but
    # the X servers of this machine share the numbers (their sockets are abstract): their lock
    # files come along, so that the check does not reach another server of the same number.
    cp -p /tmp/.X*-lock "$root/tmp/" 2>/dev/null || true
    in_root "cd /work 2>/dev/null || true; export QT_QPA_PLATFORM=xcb
        xvfb-run -a -s '-screen 0 1280x1024x24 -dpi 96' bash -c '
            ($command) >/tmp/program.log 2>&1 &
            pid=\$!
            for i in \$(seq 1 600); do
                if xwininfo -root -tree 2>/dev/null | grep -q \"589x417\"; then
                    echo splash-seen; kill \$pid 2>/dev/null; exit 0
                fi
                kill -0 \$pid 2>/dev/null || break
                sleep 0.1
            done
            kill \$pid 2>/dev/null; tail -20 /tmp/program.log; exit 1'"
}

if [ "$mode" = commands ]; then
    # First as an ordinary user who may use sudo, on the untouched root (the packages come in
    # through sudo), then as root in a clone of its own.
    echo "== an ordinary user with sudo"
    in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sudo >/dev/null &&
        adduser --disabled-password --gecos '' lab >/dev/null &&
        adduser lab sudo >/dev/null &&
        echo 'lab ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/lab && chmod 0440 /etc/sudoers.d/lab"
    git -C "$repo" bundle create "$root/repo.bundle" HEAD >/dev/null 2>&1
    chmod 644 "$root/repo.bundle"
    as_lab() {
        in_root "su - lab -c \"$1\""
    }
    as_lab "git -c advice.detachedHead=false clone -q /repo.bundle /home/lab/korvalen"
    in_root "git -c advice.detachedHead=false clone -q /repo.bundle /work"

    results=()
    for who in lab root; do
        if [ "$who" = lab ]; then
            folder=/home/lab/korvalen
            run_as=as_lab
        else
            folder=/work
            run_as=in_root
        fi
        echo "== as $who, README command 2: bash scripts/test.sh"
        set +e
        test_started=$(date +%s)
        $run_as "cd $folder && bash scripts/test.sh" >"$root/test-$who.log" 2>&1
        test_rc=$?
        set -e
        tail -15 "$root/test-$who.log"
        grep "^== build done" "$root/test-$who.log" || true
        echo "== as $who, README command 2 took $(($(date +%s) - test_started)) s in all"

        echo "== as $who, README command 1: bash scripts/run.sh (splash within 60 s)"
        set +e
        # run.sh installs, builds and then execs the program; the build is done by now, so the
        # first window must show within the time.
        if [ "$who" = lab ]; then
            splash_check "cp \"\$XAUTHORITY\" /tmp/lab.Xauthority && chown lab /tmp/lab.Xauthority &&
                su - lab -c \"cd $folder && QT_QPA_PLATFORM=xcb DISPLAY=\$DISPLAY XAUTHORITY=/tmp/lab.Xauthority bash scripts/run.sh\""
        else
            splash_check "cd $folder && bash scripts/run.sh"
        fi
        run_rc=$?
        set -e
        results+=("as $who: test.sh exit code $test_rc, run.sh splash check exit code $run_rc")
        [ "$test_rc" -eq 0 ] && [ "$run_rc" -eq 0 ] || failed=1
    done
    printf 'fresh-check: %s\n' "${results[@]}"
    [ "${failed:-0}" -eq 0 ]
else
    echo "== build the package here"
    bash scripts/package.sh
    deb="$(ls -t build-package/korvalen_*_amd64.deb | head -1)"
    cp "$deb" "$root/tmp/"
    set +e
    echo "== apt install --no-install-recommends ./$(basename "$deb")"
    in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/dev/null"
    install_rc=$?
    in_root "korvalen --version"
    version_rc=$?
    # Every help text of the repository, where the installed program looks for it.
    help_rc=0
    for text in data/*Hlp.txt; do
        in_root "test -f /usr/share/korvalen/$(basename "$text")" || {
            echo "fresh-check: /usr/share/korvalen/$(basename "$text") is missing"
            help_rc=1
        }
    done
    in_root "test -d /var/lib/korvalen && test \"\$(stat -c %a /var/lib/korvalen)\" = 1777"
    folder_rc=$?
    # The manual page names every option --help lists (man itself is a tool of the check).
    in_root "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends man-db >/dev/null
        manual=\$(MANWIDTH=80 man -P cat korvalen 2>/dev/null) && [ -n \"\$manual\" ] || exit 1
        for option in \$(korvalen --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
            printf '%s\\n' \"\$manual\" | grep -qF -- \"\$option\" || { echo \"man korvalen lacks \$option\"; exit 1; }
        done"
    man_rc=$?
    # A lab user outside the group dialout starts it from the menu's command; the X server's
    # cookie is root's, so the user gets a copy.
    in_root "useradd -m lab 2>/dev/null || true"
    splash_check "cp \"\$XAUTHORITY\" /tmp/lab.Xauthority && chown lab /tmp/lab.Xauthority &&
        su lab -c \"QT_QPA_PLATFORM=xcb DISPLAY=\$DISPLAY XAUTHORITY=/tmp/lab.Xauthority korvalen\""
    splash_rc=$?
    set -e
    echo "fresh-check --package: install $install_rc, --version $version_rc, help texts $help_rc," \
        "settings folder $folder_rc, manual page $man_rc, splash $splash_rc"
    [ "$install_rc" -eq 0 ] && [ "$version_rc" -eq 0 ] && [ "$help_rc" -eq 0 ] &&
        [ "$folder_rc" -eq 0 ] && [ "$man_rc" -eq 0 ] && [ "$splash_rc" -eq 0 ]
fi
