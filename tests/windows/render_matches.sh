#!/bin/bash
# modplay.exe --render under Wine writes the same bytes as the Linux modplay
# --render, for the demo tune and every module of the corpus: the rendering
# is integer arithmetic throughout, so the compiler and the system must not
# matter. One pass of each module (modplay's default for --render). And
# modplay.exe --info prints the same lines (ended by CR LF, as Windows text
# output is).
#   render_matches.sh LINUX_MODPLAY MODPLAY.exe TUNE CORPUS_DIR WORKDIR
set -uo pipefail
linux=$1 windows=$2 tune=$3 corpus=$4 work=$5
source "$(dirname "$0")/wine_env.sh"
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

modules=("$tune")
while IFS= read -r -d '' module; do modules+=("$module"); done < <(find -L "$corpus" -iname '*.xm' -print0 2>/dev/null | sort -z)
[ ${#modules[@]} -gt 1 ] || echo "note: no corpus modules under $corpus; only the demo tune is compared"

same=0 same_info=0
for module in "${modules[@]}"; do
  rm -f "$work/linux.wav" "$work/windows.wav"  # modplay keeps a file that exists
  "$linux" --render "$work/linux.wav" "$module" >/dev/null 2>"$work/linux.err" || { fail "$module: Linux modplay failed: $(cat "$work/linux.err")"; continue; }
  wine_run "$windows" --render "$work/windows.wav" "$module" >/dev/null 2>"$work/windows.err" || { fail "$module: modplay.exe failed: $(cat "$work/windows.err")"; continue; }
  if cmp -s "$work/linux.wav" "$work/windows.wav"; then
    same=$((same + 1))
  else
    fail "$module: the renders differ ($(cmp "$work/linux.wav" "$work/windows.wav" 2>&1 | head -1))"
  fi
  "$linux" --info "$module" >"$work/linux.txt" 2>&1
  wine_run "$windows" --info "$module" 2>&1 | tr -d '\r' >"$work/windows.txt"
  if cmp -s "$work/linux.txt" "$work/windows.txt"; then
    same_info=$((same_info + 1))
  else
    fail "$module: --info differs: $(diff "$work/linux.txt" "$work/windows.txt" | head -3 | tr '\n' ' ')"
  fi
done
rm -f "$work/linux.wav" "$work/windows.wav" "$work/linux.txt" "$work/windows.txt"
echo "renders: $same of ${#modules[@]} modules byte-identical on Linux and under Wine"
echo "--info: $same_info of ${#modules[@]} modules described alike"
exit $((failures > 0))
