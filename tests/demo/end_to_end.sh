#!/bin/bash
# Runs the real demo under a virtual X server: it must draw animated frames
# in the expected colours, lay itself out for the screen, keep the pointer
# invisible, print nothing (also where there is no sound card), and end with
# status 0 within a second of Escape. Without a display it must fail at once
# with one line of error.
#   end_to_end.sh DEMO LOGO.bmp POINTER_IMAGE WORKDIR
set -uo pipefail

demo=$1
logo=$2
pointer_image=$3
work=$4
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
# As a user would start it with no display at all: no video driver is
# forced, so SDL's fallbacks that show nothing are in play and must be
# refused.
start=$(date +%s%N)
timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$demo" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "without a display the demo exited with $status"
[ "$elapsed_ms" -le 1000 ] || fail "without a display the demo took $elapsed_ms ms to give up"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "without a display: expected one line of error, got: $(cat "$work/nodisplay.err")"
[ -s "$work/nodisplay.out" ] && fail "without a display the demo printed on stdout: $(cat "$work/nodisplay.out")"

# The X driver alone, asked for by name, fails the same way.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$demo" \
  >"$work/nodisplay-x11.out" 2>"$work/nodisplay-x11.err"
status=$?
[ "$status" -ne 0 ] || fail "without a display the demo exited with 0"
[ "$(wc -l <"$work/nodisplay-x11.err")" -eq 1 ] || fail "without a display: expected one line of error, got: $(cat "$work/nodisplay-x11.err")"

# A driver that shows nothing is used when asked for by name: it runs until
# told to stop.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  env --default-signal=INT,TERM "$demo" >"$work/offscreen.out" 2>"$work/offscreen.err" &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "on the offscreen driver asked for by name, SIGTERM ended the demo with $status"
else
  wait "$pid"
  fail "on the offscreen driver asked for by name the demo did not run: $(cat "$work/offscreen.err")"
fi

# --- on a virtual screen --------------------------------------------------
# Inside the X server: start the demo, take two screenshots, press Escape and
# time the exit. Prints "exit STATUS" or "hung".
# The pointer image is read three times while frames are shown; each must
# be wholly transparent ("0 WxH" opaque pixels). Then the pointer is moved
# away; each frame pins it to the centre again. AUDIO, when not empty, is
# the SDL sound driver to use.
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
demo=$1 shots=$2 pointer_image=$3 audio=$4
if [ -n "$audio" ]; then export SDL_AUDIODRIVER=$audio; else unset SDL_AUDIODRIVER; fi
"$demo" 2>"$shots-demo.err" &
pid=$!
# Wait for the first frame: the frame band turns from black to blue.
for _ in $(seq 1 100); do
  sleep 0.1
  import -window root "$shots-1.png" 2>/dev/null || continue
  [ "$(convert "$shots-1.png" -crop 1x1+5+370 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')" != "#000000" ] && break
done
"$pointer_image" >"$shots-pointer"
sleep 0.5
import -window root "$shots-1.png"
"$pointer_image" >>"$shots-pointer"
sleep 0.3
import -window root "$shots-2.png"
"$pointer_image" >>"$shots-pointer"
# Moved away, the pointer is back at the centre by the next frame.
xdotool mousemove 3 3
sleep 0.2
xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' ' >"$shots-pinned"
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

# check_screen WIDTH HEIGHT NAME AUDIO [VARIABLE=VALUE...]: one run of the
# demo on a screen of that size, with the sound driver AUDIO (empty: SDL's
# own choice) and the environment given.
check_screen() {
  local width=$1 height=$2 name=$3 audio=$4
  shift 4
  local shots="$work/screen-$name"
  local result
  result=$(env "$@" xvfb-run -a -s "-screen 0 ${width}x${height}x24 -noreset" "$work/session.sh" "$demo" "$shots" \
    "$pointer_image" "$audio" 2>"$shots.err" | tail -1)
  [ "$result" = "exit 0" ] || { fail "$name: expected exit 0 within a second of Escape, got '$result'"; cat "$shots.err"; }
  [ -s "$shots-demo.err" ] && fail "$name: the demo printed: $(cat "$shots-demo.err")"
  local pointer
  pointer=$(cut -d' ' -f1 "$shots-pointer" | tr '\n' ' ')
  [ "$pointer" = "0 0 0 " ] || fail "$name: opaque pixels in the pointer while frames show: $(tr '\n' ';' <"$shots-pointer")"
  [ "$(cat "$shots-pinned")" = "X=$((width / 2)) Y=$((height / 2)) " ] ||
    fail "$name: the pointer moved away stays at $(cat "$shots-pinned")"

  local frame_bottom=$((height - 99)) logo_left=$(((width - 686) / 2))
  # Rows 263 to 280 of the frame lie between banner and scroller: nothing
  # but background and checkerboard squares, across the whole width.
  local gap
  gap=$(colours "$shots-1.png" "${width}x18+0+362")
  [ "$gap" = "#000040 #000080 " ] || fail "$name: background colours between banner and scroller: $gap"
  [ "$(colours "$shots-1.png" "${width}x10+0+0")" = "#000000 " ] || fail "$name: rows above the logo are not black"
  [ "$(colours "$shots-1.png" "${width}x99+0+$frame_bottom")" = "#000000 " ] || fail "$name: rows below the frame are not black"
  # The logo 1:1 at its place.
  convert "$shots-1.png" -crop "686x79+$logo_left+10" +repage "$shots-logo.png"
  local differing
  differing=$(compare -metric AE "$shots-logo.png" "$logo" null: 2>&1)
  [ "$differing" = "0" ] || fail "$name: logo differs from its picture in $differing pixels"
  # Frames move.
  convert "$shots-1.png" -crop "${width}x$((height - 198))+0+99" +repage "$shots-band-1.png"
  convert "$shots-2.png" -crop "${width}x$((height - 198))+0+99" +repage "$shots-band-2.png"
  differing=$(compare -metric AE "$shots-band-1.png" "$shots-band-2.png" null: 2>&1)
  [ "${differing%%.*}" -gt 1000 ] 2>/dev/null || fail "$name: frames 0.3 s apart differ in only '$differing' pixels"
}

# 800 x 600 with SDL choosing the sound driver: where there is no sound
# card (as in CI) the demo runs silently and must say nothing about it.
check_screen 800 600 800x600 ""
check_screen 1024 768 1024x768 dummy
# The OpenGL way of showing frames, which SDL takes by default where the
# GPU renders, re-creates the window: the pointer must stay hidden there too.
check_screen 800 600 800x600-opengl dummy SDL_FRAMEBUFFER_ACCELERATION=1

[ "$failures" -eq 0 ] && echo "end to end: all checks passed"
exit $((failures > 0))
