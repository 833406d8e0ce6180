#!/bin/sh
# Starts the installer of this package, Setup.exe beside this script, once the
# system has every shared library it needs. When some are missing it names
# them and the one command that installs their Debian packages, instead of
# leaving the user with the loader's own error.
set -u
set -f

here=$(CDPATH='' cd -P -- "$(dirname -- "$0")" && pwd -P) || exit 1
cd -- "$here" || exit 1

loader=
for candidate in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1 /lib/ld-linux.so.2; do
    if [ -x "$candidate" ]; then
        loader=$candidate
        break
    fi
done

# In tracing mode the loader lists what it would map, without running the
# program, and goes on past a library it cannot find (its "--list" stops at
# the first one).
if [ -n "$loader" ]; then
    missing=$(LD_TRACE_LOADED_OBJECTS=1 "$loader" ./Setup.exe 2>/dev/null |
        sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found$/\1/p' | LC_ALL=C sort -u)
    if [ -n "$missing" ]; then
        packages=
        if [ -r requires.txt ]; then
            packages=$(for library in $missing; do
                awk -v library="$library" '$1 == library && NF == 2 { print $2 }' requires.txt
            done | LC_ALL=C sort -u | tr '\n' ' ')
        fi
        {
            echo "Setup.exe 缺少运行所需的系统库："
            for library in $missing; do
                printf '  %s\n' "$library"
            done
            if [ -n "$packages" ]; then
                echo "请先安装："
                printf 'apt-get install %s\n' "${packages% }"
            fi
        } >&2
        exit 1
    fi
fi

exec ./Setup.exe
