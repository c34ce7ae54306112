#!/bin/bash
# Ends the real demo under a virtual X server in every way it can end:
# Escape, a close request from outside (as a window manager sends it),
# SIGINT, SIGTERM, two signals in a row, SIGTERM as soon as the window exists
# (while the demo starts up), and SIGTERM already waiting when the program
# starts (before the display is even opened). Each must end it with
# status 0, print nothing and leave no process behind, within 2 s of the
# request; a signal during start-up is answered once start-up is over, so
# there it is 10 s from the start, to tell a slow start from a hang.
#   exits.sh DEMO CLOSE_REQUEST WORKDIR
set -uo pipefail

demo=$1
close_request=$2
work=$3
mkdir -p "$work"

for tool in xvfb-run xdotool import convert pgrep; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps installs it)"; exit 1; }
done

# As in end_to_end.sh: the exit-time leak scan of a sanitizer build would
# report the system libraries' allocations and hide how fast the demo ends.
export ASAN_OPTIONS=detect_leaks=0

ways=(escape close sigint sigterm sigint-sigterm sigterm-starting sigterm-waiting)

# Inside the X server: runs the demo once for each way and prints one line
# per way: "WAY exit STATUS after MS ms, left: PIDS" or "WAY hung".
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
demo=$1 close_request=$2 work=$3
shift 3
export SDL_AUDIODRIVER=dummy

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Until the first frame is up: the frame band turns from black to blue.
wait_for_frames() {
  local shot="$work/running.png"
  for _ in $(seq 1 100); do
    sleep 0.1
    import -window root "$shot" 2>/dev/null || continue
    [ "$(convert "$shot" -crop 1x1+5+370 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')" != "#000000" ] && return
  done
}

# Until the window exists, hidden still: the display is open and the demo is
# starting up.
wait_for_window() {
  for _ in $(seq 1 500); do
    xdotool search --pid "$1" >/dev/null 2>&1 && return
    sleep 0.01
  done
}

for way in "$@"; do
  # A script's background job starts with SIGINT ignored, which the demo
  # respects; here it must start as from a terminal.
  case $way in
  sigterm-waiting)
    # Blocked and sent before the program runs: it is waiting from the
    # first instruction on.
    env --block-signal=TERM bash -c 'kill -TERM $$; exec env --default-signal=INT "$0"' "$demo" \
      >"$work/$way.out" 2>"$work/$way.err" &
    pid=$!
    ;;
  sigterm-starting)
    env --default-signal=INT,TERM "$demo" >"$work/$way.out" 2>"$work/$way.err" &
    pid=$!
    wait_for_window "$pid"
    ;;
  *)
    env --default-signal=INT,TERM "$demo" >"$work/$way.out" 2>"$work/$way.err" &
    pid=$!
    wait_for_frames
    ;;
  esac
  children=$(pgrep -P "$pid")
  window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  start=$(now_ms)
  case $way in
  escape) xdotool key Escape ;;
  close) "$close_request" "$window" ;;
  sigint) kill -INT "$pid" ;;
  sigterm | sigterm-starting) kill -TERM "$pid" ;;
  sigint-sigterm) kill -INT "$pid"; kill -TERM "$pid" ;;
  esac
  polls=40
  case $way in sigterm-starting | sigterm-waiting) polls=200 ;; esac
  for _ in $(seq 1 "$polls"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$way hung"
    kill -9 "$pid"
    wait "$pid"
    continue
  fi
  wait "$pid"
  status=$?
  left=""
  for child in $children; do kill -0 "$child" 2>/dev/null && left="$left $child"; done
  echo "$way exit $status after $(($(now_ms) - start)) ms, left:$left"
done
INNER
chmod +x "$work/session.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

xvfb-run -a -s "-screen 0 800x600x24 -noreset" "$work/session.sh" "$demo" "$close_request" "$work" "${ways[@]}" \
  >"$work/results" 2>"$work/session.err"
cat "$work/results"
for way in "${ways[@]}"; do
  result=$(grep "^$way " "$work/results")
  [[ "$result" =~ ^$way\ exit\ 0\ after\ [0-9]+\ ms,\ left:$ ]] || fail "$way: expected exit 0 in time and nothing left, got '$result'"
  [ -s "$work/$way.err" ] && fail "$way: the demo printed: $(cat "$work/$way.err")"
  [ -s "$work/$way.out" ] && fail "$way: the demo printed: $(cat "$work/$way.out")"
done

[ "$failures" -eq 0 ] && echo "exits: all checks passed"
exit $((failures > 0))
