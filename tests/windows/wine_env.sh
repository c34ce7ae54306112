# Sourced by the Windows test scripts: runs Windows programs with Debian's
# Wine in a prefix of our own under build/, quietly, and without the dialogs
# that offer to download Mono and Gecko. wine64 runs 64-bit programs and
# hands 32-bit ones to Wine's 32-bit side (wine32, WINE32 below), where that
# is installed.
#   wine_run PROGRAM.exe ARGS...
#   wine_runs_32_bit   true where Wine's 32-bit side is installed
#   wine_stop          ends the prefix's wineserver and everything it runs

WINE64=${WINE64:-/usr/lib/wine/wine64}
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || true)
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver64 || command -v wineserver || true)
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv=d"

WINE32=${WINE32:-/usr/lib/wine/wine}

wine_run() { "$WINE64" "$@"; }
wine_runs_32_bit() { [ -x "$WINE32" ]; }
wine_stop() { [ -n "$WINESERVER" ] && "$WINESERVER" -k >/dev/null 2>&1 || true; }

# The first start creates the prefix, which takes about 20 s.
wine_prefix() {
  [ -x "$WINE64" ] || { echo "wine64 is missing (tools/install-deps installs it)"; return 1; }
  # A prefix made before Wine's 32-bit side was installed has no 32-bit
  # system folder, and wineboot --update does not add one: it is made anew.
  if [ -f "$WINEPREFIX/system.reg" ] && wine_runs_32_bit &&
    [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  "$WINE64" wineboot --init >/dev/null 2>&1
  # Windows that Wine leaves to a window manager wait up to 2 s for one to
  # answer whenever they are hidden or destroyed; Xvfb runs none.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINESERVER" -w
}
