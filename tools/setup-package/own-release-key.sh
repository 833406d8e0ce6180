#!/bin/sh
# own-release-key.sh <key.pem>
#
# Makes the build's own Ed25519 release key the first time it is asked for and
# keeps it from then on: packages made later must be signed by the same key as
# the installations they update.
set -eu

[ "$#" -eq 1 ] || {
    echo "usage: own-release-key.sh <key.pem>" >&2
    exit 2
}
key=$1
if [ -L "$key" ]; then
    echo "own-release-key.sh: $key is a link; refusing it" >&2
    exit 1
fi
if [ ! -e "$key" ]; then
    umask 077
    partial=$(mktemp -- "$key.XXXXXX")
    trap 'rm -f -- "$partial"' EXIT
    openssl genpkey -algorithm ed25519 -out "$partial"
    chmod 0600 -- "$partial"
    mv -f -- "$partial" "$key"
    trap - EXIT
fi
echo "Notice: the setup package is signed with this build's own key $key (set PICTAVO_RELEASE_KEY to sign with the release key)."
