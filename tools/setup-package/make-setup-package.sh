#!/bin/sh
# make-setup-package.sh <bin folder> <release key.pem> <version> <output folder> <archive.tar.gz> <icon.png> <payload file>...
#
# Lays out the installer package <output folder>/Pictavo-<version>-setup/ from
# the programs in <bin folder>, signs every ELF file in it with the release key
# and packs it into <archive.tar.gz> with that folder as its one top entry.
# The payload files are the names, in <bin folder>, of what the installer
# copies into the installation folder ("VelaInstaller"). Nothing in <bin
# folder> is changed.
set -eu

usage() {
    echo "usage: make-setup-package.sh <bin folder> <release key.pem> <version> <output folder> <archive.tar.gz> <icon.png> <payload file>..." >&2
    exit 2
}

fail() {
    echo "make-setup-package.sh: $*" >&2
    exit 1
}

[ "$#" -ge 7 ] || usage
bin=$1
key=$2
version=$3
output=$4
archive=$5
icon=$6
shift 6

# Every path is used from inside the package folder later on.
absolute() {
    case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$(pwd)" "$1" ;;
    esac
}
bin=$(absolute "$bin")
key=$(absolute "$key")
output=$(absolute "$output")
archive=$(absolute "$archive")
icon=$(absolute "$icon")
here=$(cd -- "$(dirname -- "$0")" && pwd)

# The version names a folder and goes into install.ini: digits and dots only.
case $version in
'' | .* | *. | *..* | *[!0-9.]*) fail "not a version: $version" ;;
esac
[ -d "$bin" ] || fail "no bin folder: $bin"
[ -f "$key" ] || fail "no key file: $key"
[ -f "$icon" ] || fail "no icon: $icon"
sign_tool=$bin/pictavo-sign
[ -x "$sign_tool" ] || fail "no signing tool: $sign_tool"

name=Pictavo-$version-setup
# Laid out under a name of its own and renamed once complete, so a failed run
# leaves no package that looks whole.
package=$output/.$name.partial
payload=$package/VelaInstaller

work=
finished=
cleanup() {
    if [ -n "$work" ]; then rm -rf -- "$work"; fi
    if [ -z "$finished" ]; then rm -rf -- "$package" "$archive.partial"; fi
}
trap cleanup EXIT
mkdir -p -- "$output"
rm -rf -- "$package"
mkdir -p -- "$payload"

# Copies a file of the bin folder into a folder of the package, as a regular
# file (never a link) with the modes a release gives it.
place() {
    [ -f "$bin/$1" ] || fail "missing in the bin folder: $1"
    cp -- "$bin/$1" "$2/$1"
    if [ -x "$bin/$1" ]; then chmod 0755 -- "$2/$1"; else chmod 0644 -- "$2/$1"; fi
}

for file in "$@"; do
    case $file in
    */* | *[[:space:]]* | '' | . | ..) fail "a payload file is a plain name in the bin folder: $file" ;;
    esac
    place "$file" "$payload"
done
place Setup.exe "$package"
place libduikit.so "$package"

# An ICO container holding the product's PNG as its one image (the form every
# reader of icons since 2007 takes): a 6-byte header, one 16-byte entry, the PNG.
byte() {
    # printf knows octal escapes everywhere, hex escapes not in every sh.
    # shellcheck disable=SC2059
    printf "\\$(printf '%03o' "$1")"
}
le16() {
    byte $(($1 % 256))
    byte $(($1 / 256 % 256))
}
le32() {
    le16 $(($1 % 65536))
    le16 $(($1 / 65536))
}
png_number() {
    # A big-endian 32-bit number of the PNG's header chunk, at the given offset.
    od -An -tu1 -j "$1" -N 4 -- "$icon" | awk '{ print ((($1 * 256 + $2) * 256 + $3) * 256 + $4) }'
}
[ "$(od -An -tx1 -N 8 -- "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG: $icon"
width=$(png_number 16)
height=$(png_number 20)
[ "$width" -le 256 ] && [ "$height" -le 256 ] || fail "an icon image is at most 256 pixels wide and high: $icon"
size=$(wc -c <"$icon")
{
    le16 0 && le16 1 && le16 1
    byte $((width % 256)) && byte $((height % 256)) && byte 0 && byte 0
    le16 1 && le16 32 && le32 "$size" && le32 22
    cat -- "$icon"
} >"$payload/icon.ico"
chmod 0644 -- "$payload/icon.ico"

# No channel: the installer then takes it from the name of the program that
# started it. No report address: a package made here reports to nobody.
printf '[CONFIG]\nappname=Pictavo\nversion_str=%s\nchannel=\nReportUrlBase=\n' "$version" >"$package/install.ini"
chmod 0644 -- "$package/install.ini"

cp -- "$here/install.sh" "$package/install.sh"
chmod 0755 -- "$package/install.sh"

is_elf() {
    [ "$(od -An -tx1 -N 4 -- "$1" | tr -d ' \n')" = 7f454c46 ]
}

# From here on names inside the package are relative to it: they are the
# build's own names, free of blanks, whatever the output folder is called.
cd -- "$package"
set -f
elf_files=$(find . -type f | LC_ALL=C sort | while IFS= read -r file; do
    if is_elf "$file"; then printf '%s\n' "$file"; fi
done)
[ -n "$elf_files" ] || fail "no program in the package"

loader=
for candidate in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1 /lib/ld-linux.so.2; do
    if [ -x "$candidate" ]; then
        loader=$candidate
        break
    fi
done
[ -n "$loader" ] || fail "no dynamic loader found"

# "requires.txt": for every shared library the package's programs need, the
# Debian package that provides it, so the installer can name what to install.
# In tracing mode the loader lists what it would map without running anything
# (as ldd does); libraries the package ships itself are left out.
work=$(mktemp -d)
for file in $elf_files; do
    LD_TRACE_LOADED_OBJECTS=1 "$loader" "$file" >>"$work/list" || fail "the loader cannot list $file"
done
shipped=$(for file in $elf_files; do printf '%s ' "${file##*/}"; done)
sed -n 's/^[[:space:]]*\([^[:space:]]*\) => \(\/[^[:space:]]*\) (0x[0-9a-f]*)$/\1 \2/p' "$work/list" |
    LC_ALL=C sort -u | SHIPPED=$shipped PACKAGE=$package awk '
        BEGIN { n = split(ENVIRON["SHIPPED"], names, " "); for (i = 1; i <= n; i++) shipped[names[i]] = 1 }
        !($1 in shipped) && index($2, ENVIRON["PACKAGE"] "/") != 1' >"$work/libraries"

# dpkg knows a library by the path its package ships it under; with /usr
# merged that may be the other spelling of the path the loader found.
awk '{ print $2; print (substr($2, 1, 5) == "/usr/" ? substr($2, 5) : "/usr" $2) }' "$work/libraries" |
    LC_ALL=C sort -u >"$work/paths"
# One dpkg run for all, since each run reads its whole database. Its lines are
# "<package>[:<arch>][, <package>[:<arch>]...]: <path>".
tr '\n' '\0' <"$work/paths" | xargs -0 dpkg -S 2>/dev/null >"$work/dpkg" || true
sed -n 's/^\([^ :,]*\)\(:[^ ,]*\)\{0,1\}\(, [^ ]*\)*: \(\/.*\)$/\4 \1/p' "$work/dpkg" >"$work/owners"
awk 'NR == FNR { owner[$1] = $2; next }
    {
        other = substr($2, 1, 5) == "/usr/" ? substr($2, 5) : "/usr" $2
        if ($2 in owner) print $1, owner[$2]
        else if (other in owner) print $1, owner[other]
        else print "make-setup-package.sh: no Debian package owns " $2 " (" $1 "); left out of requires.txt" >"/dev/stderr"
    }' "$work/owners" "$work/libraries" | LC_ALL=C sort -u >requires.txt
chmod 0644 requires.txt

# shellcheck disable=SC2086 # one word a file, as listed above
"$sign_tool" --key "$key" $elf_files || fail "signing failed"
set +f

cd -- "$output"
rm -rf -- "./$name"
mv -- "$package" "./$name"
mkdir -p -- "$(dirname -- "$archive")"
tar -C "$output" --owner=0 --group=0 --numeric-owner -czf "$archive.partial" -- "$name"
mv -f -- "$archive.partial" "$archive"
finished=1
echo "Setup package: $output/$name"
echo "Archive: $archive"
