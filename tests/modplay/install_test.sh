#!/bin/bash
# Installs the build into a new prefix and builds a C program against it,
# with pkg-config and with find_package, then runs each on a module.
# usage: install_test.sh BUILD_DIR CONSUMER_DIR MODULE [EXTRA_FLAGS]
set -euo pipefail
build=$1 consumer=$2 module=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
libdir=$(dirname "$(find "$prefix" -name modplayer.pc)")/..
for file in bin/modplay include/modplayer.h share/man/man1/modplay.1; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for file in libmodplayer.a libmodplayer.so cmake/modplayer/modplayerConfig.cmake; do
  [ -e "$libdir/$file" ] || { echo "not installed: $file"; exit 1; }
done

# The program and its manual page, from the prefix.
"$prefix/bin/modplay" --version | grep -q '^modplay '
if command -v man >/dev/null; then
  MANPATH=$prefix/share/man man -P cat modplay 2>/dev/null | grep -q 'play, describe or render XM modules'
fi

# The shared library exports the C interface alone.
exported=$(nm -D --defined-only "$libdir/libmodplayer.so" | awk '$2 ~ /[TDBRVW]/ { print $3 }')
unexpected=$(echo "$exported" | grep -v '^Mod' || true)
[ -z "$unexpected" ] || { echo "exported beyond the C interface:"; echo "$unexpected" | head; exit 1; }
echo "$exported" | grep -qx ModPlayerCreate || { echo "ModPlayerCreate is not exported"; exit 1; }

# Compiling against the library needs only its own files: no SDL headers.
PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags modplayer >/dev/null
# The package's version is the header's.
header_version=$(awk '/^#define MOD_VERSION_(MAJOR|MINOR|PATCH) / { v = v (v ? "." : "") $3 } END { print v }' \
  "$prefix/include/modplayer.h")
[ "$(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --modversion modplayer)" = "$header_version" ] ||
  { echo "pkg-config's version is not the header's $header_version"; exit 1; }

# pkg-config, against the shared library.
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046,SC2086
cc $flags -o "$work/render_pkgconfig" "$consumer/render.c" $(pkg-config --cflags --libs modplayer)
LD_LIBRARY_PATH=$libdir "$work/render_pkgconfig" "$module" | tee "$work/pkgconfig.out"

# find_package, shared and static.
cmake -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log"
cmake --build "$work/consumer" >"$work/build.log"
"$work/consumer/render_shared" "$module" | tee "$work/shared.out"
"$work/consumer/render_static" "$module" | tee "$work/static.out"

# All three render the same.
cmp "$work/pkgconfig.out" "$work/shared.out"
cmp "$work/pkgconfig.out" "$work/static.out"
echo "installed library builds and renders both ways"
