#!/bin/bash
# modplay.exe (either architecture) playing live under Wine in a terminal:
# Wine gives a program started from a terminal a console that draws on it,
# so tmux runs it in a window of its own, presses keys with send-keys and
# reads the screen with capture-pane, as the Linux terminal tests do:
# - the status line shows the title and the file, the order and the times;
# - three presses of the right arrow move on three orders at once;
# - q ends it with status 0, Ctrl-C with status 130.
# The sound goes through ALSA's file plugin into paced_sink, which takes it
# at the playing rate, so the song keeps time as on a sound card.
#   modplay_console.sh MODPLAY.exe TUNE TITLE PACED_SINK WORKDIR
set -uo pipefail
modplay=$1 tune=$2 title=$3 paced_sink=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
mkdir -p "$work/home"
rm -f "$work"/*.ready
command -v tmux >/dev/null || { echo "missing tmux (tools/install-deps installs it)"; exit 1; }
echo 'pcm.!default { type file; slave.pcm "null"; file 9; format "raw" }' >"$work/home/.asoundrc"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One run in the tmux window: the sound pipe, modplay.exe, then its status.
cat >"$work/run.sh" <<'INNER'
#!/bin/bash
here=$1 modplay=$2 tune=$3 paced_sink=$4 work=$5 name=$6
source "$here/wine_env.sh"
exec 9> >(exec "$paced_sink" "$work/$name.raw" 192000 "$work/$name.ready")
for _ in $(seq 1 100); do
  [ -f "$work/$name.ready" ] && break
  sleep 0.05
done
HOME=$work/home nice -n -10 "$WINE64" "$modplay" "$tune"
echo "status=$?"
exec 9>&-
sleep 60
INNER
chmod +x "$work/run.sh"

# Each run has a tmux server of its own, ended with the run.
socket=""
tmux_() { tmux -L "$socket" "$@"; }
screen() { tmux_ capture-pane -p -t console 2>/dev/null; }
# wait_for PATTERN SECONDS: until the screen matches the extended regular
# expression; the screen is left in $shown.
wait_for() {
  local tries=$(($2 * 10))
  for _ in $(seq 1 "$tries"); do
    shown=$(screen)
    grep -Eq "$1" <<<"$shown" && return 0
    sleep 0.1
  done
  return 1
}
# The name on the status line: the title, then the file's name in brackets.
name="$title \\($(basename "$tune")\\)"
shown_order() { grep -Eo "$name  [0-9]{3}/" <<<"$shown" | tail -1 | grep -Eo '[0-9]{3}/' | tr -d / | sed 's/^0*//;s/^$/0/'; }
# wait_for_order LEAST SECONDS: until the status line shows order LEAST or
# a later one (the song may also have moved on by itself meanwhile).
wait_for_order() {
  for _ in $(seq 1 $(($2 * 10))); do
    shown=$(screen)
    [ "$(shown_order)" -ge "$1" ] 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
status_line="$name  [0-9]{3}/[0-9]{3} [0-9]{2}/[0-9]{2}  [0-9]+:[0-9]{2}/[0-9]+:[0-9]{2}"

# run KEYS... : starts modplay.exe, waits for its status line, checks the
# arrows, and then presses KEYS; its status is left in $status.
run() {
  status=""
  socket=modplay-console-$$-$1
  tmux_ new-session -d -s console -x 120 -y 30 \
    "'$work/run.sh' '$here' '$modplay' '$tune' '$paced_sink' '$work' '$1'"
  if ! wait_for "$status_line" 60; then
    fail "no status line: $(tr '\n' ' ' <<<"$shown")"
    tmux_ kill-server 2>/dev/null
    return
  fi
  local before after
  before=$(shown_order)
  tmux_ send-keys -t console Right Right Right
  if wait_for_order $((before + 3)) 5; then
    after=$(shown_order)
  else
    fail "three right arrows from order $before: $(tr '\n' ' ' <<<"$shown")"
  fi
  tmux_ send-keys -t console "$@"
  wait_for "status=[0-9]+" 10 && status=$(grep -Eo "status=[0-9]+" <<<"$shown" | tail -1)
  echo "$* after order $before then ${after:-?}: ${status:-no exit}"
  tmux_ kill-server 2>/dev/null
}

wine_stop
run q
[ "$status" = status=0 ] || fail "q: expected status=0, got '${status:-no exit}'"
run C-c
[ "$status" = status=130 ] || fail "Ctrl-C: expected status=130, got '${status:-no exit}'"
wine_stop

[ "$failures" -eq 0 ] && echo "modplay.exe's console under Wine: all checks passed"
exit $((failures > 0))
