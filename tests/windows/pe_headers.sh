#!/bin/bash
# Checks the headers of a build's two programs: PE32 for i686 and PE32+ for
# x86_64, the demo a GUI program and modplay a console program, and imports
# from the system's own DLLs only (everything else is linked in statically).
#   pe_headers.sh DIR i686|x86_64
set -uo pipefail
dir=$1 arch=$2

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case $arch in
i686) magic=010b format=pei-i386 objdump=i686-w64-mingw32-objdump ;;
x86_64) magic=020b format=pei-x86-64 objdump=x86_64-w64-mingw32-objdump ;;
*) echo "unknown architecture $arch"; exit 2 ;;
esac
system_dlls="^(kernel32|user32|gdi32|winmm|msvcrt|advapi32)\.dll$"  # names in lower case

check() {
  local exe=$dir/$1 subsystem=$2 headers
  [ -f "$exe" ] || { fail "$exe is missing"; return; }
  headers=$("$objdump" -p "$exe") || { fail "$exe: objdump cannot read it"; return; }
  grep -q "file format $format" <<<"$headers" || fail "$exe: not $format"
  grep -Eq "^Magic[[:space:]]+$magic" <<<"$headers" || fail "$exe: optional header magic is not $magic"
  grep -Eq "^Subsystem[[:space:]]+0000000$subsystem" <<<"$headers" || fail "$exe: subsystem is not $subsystem"
  local dll foreign=""
  for dll in $(grep -Po '(?<=DLL Name: ).*' <<<"$headers"); do
    [[ ${dll,,} =~ $system_dlls ]] || foreign="$foreign $dll"
  done
  [ -z "$foreign" ] || fail "$exe imports from$foreign"
  echo "$exe: $format, subsystem $subsystem, imports:" $(grep -Po '(?<=DLL Name: ).*' <<<"$headers")
}

check demo.exe 2     # Windows GUI
check modplay.exe 3  # Windows console
exit $((failures > 0))
