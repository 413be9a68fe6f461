#!/usr/bin/env bash
# Builds the release program with its benchmarks and runs them all in one go, ending with one
# table of figure, value and goal. It only measures: no figure makes it fail.
#   bench/run.sh [--quick]   --quick counts the countdown down from 20 seconds instead of 120.
# BENCH_BUILD_DIR picks another build directory than build-bench/, BENCH_JOBS the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
countdown=120
[ "${1:-}" = --quick ] && countdown=20
build=${BENCH_BUILD_DIR:-build-bench}
runs=20

scripts/install-deps.sh
tmp=$(mktemp -d)
source scripts/xvfb.sh
cleanup() {
  xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "Building the release program and the benchmarks in $build/ ..."
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DXH_BENCH=ON -DBUILD_TESTING=OFF &&
       cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}"; } >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log"
  exit 1
fi

# A home of its own, so that the desktop shortcut the start-up writes lands here, and no system
# bus, so that nothing run here could reach the login manager.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-system-bus"
export LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM
mkdir -p "$HOME/Desktop"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# One X server for the whole run, on a display number it picks itself.
xvfb_start

table="$tmp/table"
row() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$table"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# The value of KEY in the key=value report FILE.
field() { sed -n "s/^$2=//p" "$1"; }

# --- Start-up: process start to the main window shown, and peak resident memory ------------
# The start is bash's $EPOCHREALTIME, read after the fork and right before the exec; the
# program reports the moment of its first frame (bench/shown_moment.h). The peak memory is
# /usr/bin/time's maximum resident set size of the whole run.
[ -e "$build/XHdate.dll" ] || tools/make-task-db "$build" >/dev/null
measure() {  # PROGRAM -> "ms kib"
  local out rss
  if [ -x /usr/bin/time ]; then
    out=$(XH_BENCH_T0=$EPOCHREALTIME /usr/bin/time -f %M -o "$tmp/rss" "$1") || true
    rss=$(tail -n 1 "$tmp/rss")
  else
    out=$(XH_BENCH_T0=$EPOCHREALTIME "$1") || true
    rss=${out##*maxrss_kib=}
  fi
  out=${out#shown_ms=}
  echo "${out%% *} $rss"
}
# A session bus of its own, as every desktop has: without one, each start would pay for a bus
# that D-Bus launches on its own.
if command -v dbus-daemon >/dev/null; then
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
    tr '\n' ' ') || true
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  bus_cleanup() { kill "$bus_pid" 2>/dev/null || true; cleanup; }
  trap bus_cleanup EXIT
fi
echo "Start-up: $runs runs each of the bare Qt window and of the program, alternating ..."
measure "$build/bench_bare_window" >/dev/null  # warm caches, not counted
measure "$build/bench_startup" >/dev/null
for _ in $(seq "$runs"); do
  measure "$build/bench_bare_window" >>"$tmp/bare"
  measure "$build/bench_startup" >>"$tmp/ours"
done
bare_ms=$(cut -d' ' -f1 "$tmp/bare" | median)
ours_ms=$(cut -d' ' -f1 "$tmp/ours" | median)
bare_kib=$(cut -d' ' -f2 "$tmp/bare" | median)
ours_kib=$(cut -d' ' -f2 "$tmp/ours" | median)
row "start-up to window shown, bare Qt window" "$(calc %.1f "$bare_ms") ms" "-"
row "start-up to window shown, xhtimer" "$(calc %.1f "$ours_ms") ms" "-"
row "start-up ratio xhtimer / bare" "$(calc %.2f "$ours_ms / $bare_ms")" "<= 1.10"
row "peak resident memory, bare Qt window" "$(calc %.1f "$bare_kib / 1024") MiB" "-"
row "peak resident memory, xhtimer" "$(calc %.1f "$ours_kib / 1024") MiB" "-"
row "peak resident memory over the bare window" "+$(calc %.1f "($ours_kib - $bare_kib) / 1024") MiB" "<= +3 MiB"

# --- Google Benchmark results: NAME TIME per line, in milliseconds --------------------------
times() {
  /usr/bin/python3 - "$1" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if "real_time" in b and b.get("aggregate_name", "median") == "median":
        print(b.get("run_name", b["name"]), b["real_time"])
EOF
}
pick() { awk -v n="$2" '$1 == n { print $2 }' "$1"; }

echo "LoadTaskList at 100 to 50,000 rows, its floor, and an add at 10,000 (offscreen) ..."
QT_QPA_PLATFORM=offscreen "$build/bench_task_list" \
  --benchmark_out="$tmp/task_list.json" --benchmark_out_format=json || true
times "$tmp/task_list.json" >"$tmp/task_list"
t100=$(pick "$tmp/task_list" BM_LoadTaskList/100)
t1k=$(pick "$tmp/task_list" BM_LoadTaskList/1000)
t10k=$(pick "$tmp/task_list" BM_LoadTaskList/10000)
t50k=$(pick "$tmp/task_list" BM_LoadTaskList/50000)
floor10k=$(pick "$tmp/task_list" BM_PlainViewFloor/10000)
floor50k=$(pick "$tmp/task_list" BM_PlainViewFloor/50000)
add=$(pick "$tmp/task_list" BM_AddWithReload/iterations:20/manual_time)
row "LoadTaskList, 100 rows" "$(calc %.2f "$t100") ms" "-"
row "LoadTaskList, 1,000 rows" "$(calc %.2f "$t1k") ms" "-"
row "LoadTaskList, 10,000 rows" "$(calc %.2f "$t10k") ms" "-"
row "LoadTaskList, 50,000 rows" "$(calc %.2f "$t50k") ms" "-"
# The floor: the same texts read in one pass into a minimal model and shown by a plain view.
row "floor: plain Qt view, 10,000 rows" "$(calc %.2f "$floor10k") ms" "-"
row "floor: plain Qt view, 50,000 rows" "$(calc %.2f "$floor50k") ms" "-"
row "LoadTaskList 10,000 rows / floor" "$(calc %.2f "$t10k / $floor10k")" "<= 1.5"
# The cost of each further 1,000 rows in each stretch: equal figures mean linear growth.
row "LoadTaskList growth, 100 -> 1,000 rows" "$(calc %.2f "($t1k - $t100) / 0.9") ms/1k rows" "linear"
row "LoadTaskList growth, 1,000 -> 10,000 rows" "$(calc %.2f "($t10k - $t1k) / 9") ms/1k rows" "linear"
row "LoadTaskList growth, 10,000 -> 50,000 rows" "$(calc %.2f "($t50k - $t10k) / 40") ms/1k rows" "linear"
row "LoadTaskList 50,000 rows / (5 x 10,000 rows)" "$(calc %.2f "$t50k / (5 * $t10k)")" "linear: ~1"
row "add with its reload at 10,000 rows" "$(calc %.2f "$add") ms" "-"
row "add with its reload / LoadTaskList 10,000 rows" "$(calc %.2f "$add / $t10k")" "<= 1.2"

# The countdown twice: on the machine as it is, then with one spinning process per core that
# the benchmark starts and ends itself.
for load in idle busy; do
  echo "A real ${countdown}-second hourly countdown under Xvfb (recording shell), $load ..."
  "$build/bench_countdown_ticks" "$countdown" "$load" | tee "$tmp/countdown-$load" || true
done
# The floor of a tick's CPU: a bare Qt label rewritten once a second, no program around it.
echo "A bare Qt label rewritten once a second for ${countdown} seconds ..."
floor_cpu=$("$build/bench_bare_window" tick "$countdown" | sed -n 's/^cpu_percent=//p') || true
idle_goal() { if [ "$load" = idle ]; then echo "$1"; else echo -; fi; }
for load in idle busy; do
  c="$tmp/countdown-$load"
  row "first tick lateness (press + 10 ms), $load" "$(field "$c" first_tick_late_ms) ms" "-"
  row "tick lateness against the grid, median, $load" "$(field "$c" late_median_ms) ms" \
    "$(idle_goal "<= 1 ms")"
  row "tick lateness, 99th percentile, $load" "$(field "$c" late_p99_ms) ms" "$(idle_goal "<= 2 ms")"
  row "tick lateness, maximum, $load" "$(field "$c" late_max_ms) ms" "-"
  row "tick lateness trend, $load" "$(field "$c" drift_ms_per_min) ms/min" "0 ms/min"
  row "action after press + 10 ms + N-2 s, $load" "$(field "$c" action_offset_ms) ms" "-"
  row "CPU during the ${countdown}-s countdown, $load" "$(field "$c" cpu_percent) % of a core" \
    "$(idle_goal "<= 0.05 %")"
done
row "floor: bare Qt label rewritten each second, idle" "${floor_cpu:-?} % of a core" "-"

echo "The reminder opened with \"T\", $runs times under Xvfb ..."
"$build/bench_reminder_open" --benchmark_out="$tmp/reminder.json" --benchmark_out_format=json || true
times "$tmp/reminder.json" >"$tmp/reminder"
row "click on T to reminder shown, median of $runs" \
  "$(calc %.2f "$(awk 'NR == 1 { print $2 }' "$tmp/reminder")") ms" "< 30 ms"

echo
echo "$(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
awk -F'\t' '{ printf "%-50s %-22s %s\n", $1, $2, $3 }' <(printf 'figure\tvalue\tgoal\n') "$table"
