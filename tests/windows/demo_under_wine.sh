#!/bin/bash
# demo.exe under Wine (64-bit) on a virtual 800 x 600 screen (Xvfb):
# - two screenshots show the layout the Linux end-to-end test checks: black
#   above and below the frame band, the logo 1:1 at its place, only
#   background and checkerboard between banner and scroller, and frames that
#   move;
# - Escape (xdotool) ends it with status 0 within a second, and so does a
#   close request (the window manager's WM_DELETE_WINDOW, which Wine turns
#   into WM_CLOSE), timed from the key or request to the end of its process;
# - its sound, played through wave-out, which Wine hands to ALSA, is caught
#   by an ALSA file plugin (the .asoundrc of a HOME of its own) and equals,
#   silence aside, what modplay --render makes of the tune.
#   demo_under_wine.sh DEMO.exe LOGO.bmp LINUX_MODPLAY TUNE CLOSE_REQUEST PACED_SINK WORKDIR
set -uo pipefail
demo=$1 logo=$2 modplay=$3 tune=$4 close_request=$5 paced_sink=$6 work=$7
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
mkdir -p "$work/home"
rm -f "$work"/*.png "$work/sound.raw" "$work/sink-ready"

for tool in xvfb-run xdotool import convert compare python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps installs it)"; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The null device would take sound as fast as Wine hands it over, several
# times faster than it plays, and the ring of a real-time player would fall
# a lap behind. The file plugin writes into descriptor 9 instead, a pipe
# that paced_sink has shrunk to one page before the demo starts and reads at
# the playing rate (192000 bytes a second), so the device keeps time as a
# sound card does. (A pipe the plugin opened itself would have its full size
# until paced_sink got round to shrinking it, and under load Wine fills it in
# a burst.) All that the Escape run played is compared (sound_matches.py),
# at least two seconds. The close run plays to the null device alone.
least_bytes=384000
mkdir -p "$work/home-null"
echo 'pcm.!default { type file; slave.pcm "null"; file 9; format "raw" }' >"$work/home/.asoundrc"
echo 'pcm.!default { type null }' >"$work/home-null/.asoundrc"

# Inside the X server: the Escape run (screenshots and sound), then the close
# run. Prints "WAY exit STATUS after MS ms" or "WAY hung" per run.
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
here=$1 demo=$2 close_request=$3 work=$4 paced_sink=$5
source "$here/wine_env.sh"
now_us() { echo "${EPOCHREALTIME/./}"; }
# Until the first frame is up: the frame band turns from black to blue. The
# first Windows program with a window also starts Wine's desktop process.
wait_for_frames() {
  for _ in $(seq 1 300); do
    sleep 0.1
    kill -0 "$2" 2>/dev/null || return 1
    import -window root "$1" 2>/dev/null || continue
    [ "$(convert "$1" -crop 1x1+5+370 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')" != "#000000" ] && return 0
  done
  return 1
}
run() {
  local way=$1 home=$work/home
  [ "$way" = close ] && home=$work/home-null
  # Wine runs every thread at the same Linux priority, the output thread's
  # time-critical one included; a raised one keeps the demo ahead of
  # whatever else the machine runs (a build beside the test, say).
  HOME=$home nice -n -10 "$WINE64" "$demo" >"$work/$way.out" 2>"$work/$way.err" &
  local pid=$!
  if ! wait_for_frames "$work/$way-0.png" "$pid"; then
    kill -9 "$pid" 2>/dev/null
    wait "$pid"
    echo "$way no-frames (exit $?): $(head -c 300 "$work/$way.err" | tr '\n' ' ')"
    return
  fi
  if [ "$way" = escape ]; then
    sleep 0.5
    import -window root "$work/shot-1.png"
    sleep 0.3
    import -window root "$work/shot-2.png"
    sleep 2  # some seconds of sound for the capture
  fi
  # Wine names the X window a moment after it is shown.
  local window="" start
  for _ in $(seq 1 50); do
    window=$(xdotool search --name QuorVintalex | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  # The clock starts once the key has been pressed or the request sent, so
  # that the start-up of the tools that send them is not counted, and stops
  # when the demo's process has ended; nothing is polled in between. A
  # watchdog ends a demo that takes 5 s, which counts as hung. The key goes
  # down and up at once: a release that came after the demo's window had
  # gone would reach no Wine window, and Escape would stay down for the next
  # demo, which would end on its first frame.
  rm -f "$work/$way.hung"
  (
    trap 'kill "$nap" 2>/dev/null; exit' TERM
    sleep 5 &
    nap=$!
    wait "$nap"
    touch "$work/$way.hung"
    kill -9 "$pid" 2>/dev/null
  ) &
  local watchdog=$! status took
  case $way in
  escape) xdotool key --delay 0 Escape ;;
  close) "$close_request" "$window" ;;
  esac
  start=$(now_us)
  wait "$pid"
  status=$?
  took=$((($(now_us) - start) / 1000))
  kill "$watchdog" 2>/dev/null
  wait "$watchdog"
  if [ -f "$work/$way.hung" ]; then echo "$way hung"; return; fi
  echo "$way exit $status after $took ms"
}
# The server that every Wine process of the prefix talks to, at the demo's
# raised priority too.
nice -n -10 "$WINESERVER" -p
# The Escape run's sound pipe. Every Wine process started from here on holds
# it open, so paced_sink ends with the last of them (wine_stop).
exec 9> >(exec "$paced_sink" "$work/sound.raw" 192000 "$work/sink-ready")
sink=$!
for _ in $(seq 1 100); do
  [ -f "$work/sink-ready" ] && break
  sleep 0.05
done
[ -f "$work/sink-ready" ] || echo "sound pipe not ready"
run escape
exec 9>&-
run close
wine_stop
wait "$sink"
INNER
chmod +x "$work/session.sh"

wine_stop
xvfb-run -a -s "-screen 0 800x600x24 -noreset" "$work/session.sh" "$here" "$demo" "$close_request" "$work" "$paced_sink" \
  >"$work/results" 2>"$work/session.err"
cat "$work/results"
for way in escape close; do
  result=$(grep "^$way " "$work/results")
  [[ "$result" =~ ^$way\ exit\ 0\ after\ ([0-9]+)\ ms$ ]] && [ "${BASH_REMATCH[1]}" -le 1000 ] ||
    fail "$way: expected exit 0 within a second, got '$result'"
done

# --- the picture: the layout checks of the Linux end-to-end test -----------
colours() { convert "$1" -crop "$2" +repage -depth 8 -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' '; }
shot1=$work/shot-1.png shot2=$work/shot-2.png
if [ -f "$shot1" ] && [ -f "$shot2" ]; then
  gap=$(colours "$shot1" "800x18+0+362")
  [ "$gap" = "#000040 #000080 " ] || fail "background colours between banner and scroller: $gap"
  [ "$(colours "$shot1" "800x10+0+0")" = "#000000 " ] || fail "rows above the logo are not black"
  [ "$(colours "$shot1" "800x99+0+501")" = "#000000 " ] || fail "rows below the frame are not black"
  convert "$shot1" -crop "686x79+57+10" +repage "$work/logo.png"
  differing=$(compare -metric AE "$work/logo.png" "$logo" null: 2>&1)
  [ "$differing" = "0" ] || fail "logo differs from its picture in $differing pixels"
  convert "$shot1" -crop "800x402+0+99" +repage "$work/band-1.png"
  convert "$shot2" -crop "800x402+0+99" +repage "$work/band-2.png"
  differing=$(compare -metric AE "$work/band-1.png" "$work/band-2.png" null: 2>&1)
  [ "${differing%%.*}" -gt 1000 ] 2>/dev/null || fail "frames 0.3 s apart differ in only '$differing' pixels"
else
  fail "no screenshots"
fi

# --- the sound: all that was captured is the render -----------------------
rm -f "$work/tune.wav"  # modplay keeps a file that exists
"$modplay" --render "$work/tune.wav" --seconds 20 "$tune" >/dev/null
if [ -s "$work/sound.raw" ]; then
  verdict=$(python3 "$here/sound_matches.py" "$work/sound.raw" "$work/tune.wav" "$least_bytes") ||
    fail "$verdict"
  echo "$verdict"
else
  fail "no sound was captured"
fi

[ "$failures" -eq 0 ] && echo "demo under Wine: all checks passed"
exit $((failures > 0))
