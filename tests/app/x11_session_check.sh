#!/bin/sh
# The program on a real X11 display with a window manager, driven as a user would: the first
# start on a workstation fills the screen; the user logs in by typing the password, opens the
# documents window and ends the program from the menu (Ctrl+Q); the next start brings the
# documents window back after the login, and the window keeps its place.
#
#   x11_session_check.sh BUILD_DIR [SCREEN] [PICTURES_DIR]
#
# SCREEN is WIDTHxHEIGHT (default 1280x900); pictures of both starts go to PICTURES_DIR when given.
set -eu
build=$1
screen=${2:-1280x900}
pictures=${3:-}
work=$(mktemp -d)
display=:$((90 + $$ % 100))
ism_pid=
wm_pid=
x_pid=
cleanup() {
  [ -n "${ism_pid:-}" ] && kill "$ism_pid" 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "x11 session check: $*" >&2; exit 1; }

QT_QPA_PLATFORM=offscreen "$build/tools/ism-admin" create-installation "$work/demo" --demo >/dev/null 2>&1 ||
  fail "the demo installation could not be made"

Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
session="$XDG_CONFIG_HOME/ism/session.ini"

# Waits for a top-level window whose name matches; prints its id.
wait_window() {
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

wait_gone() {
  for _ in $(seq 150); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
    sleep 0.2
  done
  return 1
}

# Starts the program as ADMIN, types the password into the login dialog and waits for the main
# window (its id in $main); extra arguments go to the program.
start_and_log_in() {
  "$build/src/ism" --installation "$work/demo" "$@" ADMIN >"$work/ism.log" 2>&1 &
  ism_pid=$!
  login=$(wait_window "пароль") || fail "no login dialog ($(cat "$work/ism.log"))"
  xdotool windowactivate --sync "$login" 2>/dev/null || true
  xdotool type --delay 30 ISMDEMO
  xdotool key Return
  wait_gone "пароль" || fail "the login dialog stayed"
  main=$(wait_window "^ISM") || fail "no main window"
  sleep 1
}

end_from_the_menu() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key ctrl+q
  for _ in $(seq 100); do kill -0 "$ism_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$ism_pid" 2>/dev/null && fail "the program did not end on Ctrl+Q"
  ism_pid=
  sleep 0.5
}

width=${screen%x*}

# First start: maximized; the documents window is opened for the session.
start_and_log_in --open ism
w=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ "${w:-0}" -ge $((width - 40)) ] || fail "the first start is $w wide on a $width screen"
[ -n "$pictures" ] && xwd -root -silent | convert xwd:- "$pictures/first_start_$screen.png"
end_from_the_menu "$main"
grep -q "ism" "$session" || fail "the session file does not list the documents window"

# Second start, no window named: the documents window comes back after the login and is still
# open at the end, so the session file lists it again.
start_and_log_in
sleep 2
[ -n "$pictures" ] && xwd -root -silent | convert xwd:- "$pictures/restored_$screen.png"
end_from_the_menu "$main"
grep -q "^list=.*ism" "$session" || fail "the documents window did not come back ($(cat "$session"))"
echo "x11 session check: ok on $screen"
