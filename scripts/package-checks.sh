#!/usr/bin/env bash
# The package checks of CI's extra step: builds the Debian package (scripts/package.sh), then
#   - desktop-file-validate on its two menu entries,
#   - appstreamcli validate --no-net on its AppStream metadata,
#   - lintian on the package,
#   - the manual page against the options "korvalen --help" lists.
# Any error or warning fails the script, except those that wait for facts only the project's
# owners can give (a copyright holder, a licence, the project's domain): the lintian ones are
# listed in packaging/lintian-owner-facts.tags, the AppStream ones below.
#
#   bash scripts/package-checks.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# AppStream tags that wait for the owners:
#   metadata-license-missing   the licence of the metadata file itself is theirs to choose;
#   cid-desktopapp-is-not-rdns the component's ID should be the reverse of the project's
#                              domain (io.example.Korvalen), and there is none yet.
appstream_owner_facts=(metadata-license-missing cid-desktopapp-is-not-rdns)

bash scripts/package.sh
# A missing validator must not pass for a clean result.
for tool in desktop-file-validate appstreamcli lintian; do
    command -v "$tool" >/dev/null || {
        echo "package-checks: $tool is missing (bash scripts/packages.sh --extra)" >&2
        exit 2
    }
done
deb="$(ls build-package/korvalen_*_amd64.deb)"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failed=0
fail() {
    echo "package-checks: $1" >&2
    failed=1
}

echo "== desktop-file-validate"
for entry in "$root"/usr/share/applications/*.desktop; do
    # Even a hint counts: a missing main category hides the entry in a catch-all menu.
    out="$(desktop-file-validate "$entry" 2>&1)" || true
    if [ -n "$out" ]; then
        echo "$out"
        fail "$(basename "$entry") is not clean"
    fi
done

echo "== appstreamcli validate --no-net"
for meta in "$root"/usr/share/metainfo/*.xml; do
    out="$(appstreamcli validate --no-net --no-color "$meta" 2>&1)" || true
    echo "$out"
    # Lines such as "E: korvalen:~: metadata-license-missing" and "W: korvalen:3: ...".
    while read -r level _ tag _; do
        case "$level" in E: | W:) ;; *) continue ;; esac
        allowed=0
        for known in "${appstream_owner_facts[@]}"; do
            [ "$tag" = "$known" ] && allowed=1
        done
        if [ "$allowed" -eq 1 ]; then
            echo "(waits for the project's owners: $tag)"
        else
            fail "AppStream: $level $tag"
        fi
    done <<<"$out"
done

echo "== lintian"
# Lintian warns when it runs as root, which CI does; that line is no finding.
lintian --fail-on error,warning --suppress-tags-from-file packaging/lintian-owner-facts.tags \
    "$deb" 2> >(grep -v 'running with root privileges' >&2) || fail "lintian found errors or warnings"

echo "== manual page against --help"
manual="$(zcat "$root/usr/share/man/man1/korvalen.1.gz" | sed 's/\\-/-/g')"
options="$("$root/usr/bin/korvalen" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
[ -n "$options" ] || fail "korvalen --help lists no option"
for option in $options; do
    grep -qF -- "$option" <<<"$manual" || fail "the manual page does not name $option"
done
echo "options: $(echo $options)"

if [ "$failed" -ne 0 ]; then
    echo "package-checks: FAILED" >&2
    exit 1
fi
echo "package-checks: $(basename "$deb") passed"
