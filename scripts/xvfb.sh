# Sourced by the scripts that need an X server of their own: xvfb_start starts Xvfb on a
# display it picks itself (-displayfd) and exports DISPLAY; xvfb_stop stops that server and
# nothing else, whether or not one was started.
xvfb_pid=""

xvfb_start() {  # [SCREEN, default 1280x800x24]
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800x24}" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$number" ]; then
    rm -f "$number"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(tr -d '\n' <"$number")"
  export DISPLAY
  rm -f "$number"
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
