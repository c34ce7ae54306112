#!/bin/bash
# Runs the real demo under a virtual X server: it must draw animated frames
# in the expected colours, lay itself out for the screen, and end with
# status 0 within a second of Escape. Without a display it must fail with
# one line of error.
#   end_to_end.sh DEMO LOGO.bmp WORKDIR
set -uo pipefail

demo=$1
logo=$2
work=$3
mkdir -p "$work"

for tool in xvfb-run xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps installs it)"; exit 1; }
done

# In a sanitizer build only errors count here: the exit-time leak scan would
# report the system libraries' own allocations (D-Bus) and take seconds,
# hiding how fast the demo ends. demo_tests check our code for leaks.
export ASAN_OPTIONS=detect_leaks=0

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The distinct colours (#RRGGBB) in a region WxH+X+Y of a screenshot.
colours() { convert "$1" -crop "$2" +repage -depth 8 -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' '; }

# --- without a display --------------------------------------------------
# SDL would otherwise try drivers that need no X server.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$demo" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -ne 0 ] || fail "without a display the demo exited with 0"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "without a display: expected one line of error, got: $(cat "$work/nodisplay.err")"

# --- on a virtual screen --------------------------------------------------
# Inside the X server: start the demo, take two screenshots, press Escape and
# time the exit. Prints "exit STATUS" or "hung".
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
demo=$1 shots=$2
SDL_AUDIODRIVER=dummy "$demo" &
pid=$!
# Wait for the first frame: the frame band turns from black to blue.
for _ in $(seq 1 100); do
  sleep 0.1
  import -window root "$shots-1.png" 2>/dev/null || continue
  [ "$(convert "$shots-1.png" -crop 1x1+5+370 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')" != "#000000" ] && break
done
sleep 0.5
import -window root "$shots-1.png"
sleep 0.3
import -window root "$shots-2.png"
xdotool key Escape
for _ in $(seq 1 20); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then echo hung; kill -9 "$pid"; exit 0; fi
wait "$pid"
echo "exit $?"
INNER
chmod +x "$work/session.sh"

check_screen() {
  local width=$1 height=$2 shots="$work/screen-${1}x$2"
  local result
  result=$(xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$work/session.sh" "$demo" "$shots" 2>"$shots.err" | tail -1)
  [ "$result" = "exit 0" ] || { fail "${width}x$height: expected exit 0 within a second of Escape, got '$result'"; cat "$shots.err"; }

  local frame_bottom=$((height - 99)) logo_left=$(((width - 686) / 2))
  # Rows 263 to 280 of the frame lie between banner and scroller: nothing
  # but background and checkerboard squares, across the whole width.
  local gap
  gap=$(colours "$shots-1.png" "${width}x18+0+362")
  [ "$gap" = "#000040 #000080 " ] || fail "${width}x$height: background colours between banner and scroller: $gap"
  [ "$(colours "$shots-1.png" "${width}x10+0+0")" = "#000000 " ] || fail "${width}x$height: rows above the logo are not black"
  [ "$(colours "$shots-1.png" "${width}x99+0+$frame_bottom")" = "#000000 " ] || fail "${width}x$height: rows below the frame are not black"
  # The logo 1:1 at its place.
  convert "$shots-1.png" -crop "686x79+$logo_left+10" +repage "$shots-logo.png"
  local differing
  differing=$(compare -metric AE "$shots-logo.png" "$logo" null: 2>&1)
  [ "$differing" = "0" ] || fail "${width}x$height: logo differs from its picture in $differing pixels"
  # Frames move.
  convert "$shots-1.png" -crop "${width}x$((height - 198))+0+99" +repage "$shots-band-1.png"
  convert "$shots-2.png" -crop "${width}x$((height - 198))+0+99" +repage "$shots-band-2.png"
  differing=$(compare -metric AE "$shots-band-1.png" "$shots-band-2.png" null: 2>&1)
  [ "${differing%%.*}" -gt 1000 ] 2>/dev/null || fail "${width}x$height: frames 0.3 s apart differ in only '$differing' pixels"
}

check_screen 800 600
check_screen 1024 768

[ "$failures" -eq 0 ] && echo "end to end: all checks passed"
exit $((failures > 0))
