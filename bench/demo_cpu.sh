#!/bin/bash
# The demo's cost per frame on a virtual X server: runs the real program
# under Xvfb, lets it start up, then watches it for SECONDS (10) and prints
# the frames its window showed, the frame rate, and the CPU time its process
# used (all threads, user and system) per frame. The aim is at most 1 ms per
# frame at 800 x 600.
#
# It does so twice: without music, as on a machine with no sound card (SDL
# is given a sound driver it does not have, so the music cannot start), and
# with the music playing into SDL's dummy sound driver, which takes it at
# the pace of a sound card; the difference is the player's share.
#   demo_cpu.sh DEMO FRAME_PROBE [--seconds N] [--size WxH]
# On a machine that other work shares, the figures vary from run to run.
set -uo pipefail

demo=$1
probe=$2
shift 2
seconds=10
size=800x600
while [ $# -gt 0 ]; do
  case $1 in
  --seconds) seconds=$2; shift 2 ;;
  --size) size=$2; shift 2 ;;
  *) echo "usage: demo_cpu.sh DEMO FRAME_PROBE [--seconds N] [--size WxH]" >&2; exit 2 ;;
  esac
done
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inside the X server: start the demo, wait until its window shows frames
# and two more seconds of start-up, watch it, press Escape. Prints the
# probe's line: "FRAMES CPU_MS SECONDS".
cat >"$work/session.sh" <<'INNER'
#!/bin/bash
demo=$1 probe=$2 seconds=$3 audio=$4
SDL_AUDIODRIVER=$audio "$demo" &
pid=$!
window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.05
done
sleep 2
# The window may have been made anew during start-up.
window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
[ -n "$window" ] && "$probe" "$pid" "$window" "$seconds"
xdotool key Escape
wait "$pid"
INNER
chmod +x "$work/session.sh"

# measure AUDIO LABEL: one run, one report.
measure() {
  local audio=$1 label=$2 result frames cpu_ms watched
  result=$(xvfb-run -a -s "-screen 0 ${size}x24 -noreset" "$work/session.sh" "$demo" "$probe" "$seconds" "$audio" \
    2>"$work/err" | tail -1)
  read -r frames cpu_ms watched <<<"$result"
  if ! [[ "${frames:-}" =~ ^[0-9]+$ ]] || [ "$frames" -eq 0 ]; then
    echo "$label: the demo showed no frames; its session said:" >&2
    cat "$work/err" >&2
    return 1
  fi
  awk -v frames="$frames" -v cpu="$cpu_ms" -v watched="$watched" -v label="$label" 'BEGIN {
    per_frame = cpu / frames
    printf "%s:\n", label
    printf "  frames shown:   %d in %.1f s (%.1f frames/s)\n", frames, watched, frames / watched
    printf "  process CPU:    %.0f ms (%.1f %% of one core)\n", cpu, cpu / watched / 10
    printf "  CPU per frame:  %.3f ms (aim: at most 1 ms: %s)\n", per_frame, per_frame <= 1 ? "met" : "NOT met"
  }'
}

echo "The demo at $size under Xvfb, watched for $seconds s after 2 s of start-up"
measure none "without music" || exit 1
measure dummy "with music (SDL's dummy sound driver)" || exit 1
