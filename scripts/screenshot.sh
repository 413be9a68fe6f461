#!/usr/bin/env bash
# Starts the program under Xvfb, with a few sample tasks in a scratch program directory, and
# writes a PNG of each window it shows to out/screenshots/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-out/screenshots}")
scripts/install-deps.sh
scripts/build.sh build Release -DBUILD_TESTING=OFF
cmake --build build --target xhtimer-screenshots >/dev/null
source scripts/xvfb.sh
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
tools/make-task-db "$work" >/dev/null
/usr/bin/python3 - "$work/XHdate.dll" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = [
    (1, "下班关机", 2026, 12, 31, 18, 30, 0, 1, None, ""),
    (2, "周一周五早会", None, None, None, 9, 0, 0, 4, "2|6", "早会开始了"),
    (3, "午休闹钟", 2026, 12, 31, 0, 30, 0, 4, None, "起来干活"),
]
db.executemany('insert into renwu (leixing, name, "年", "月", "日", "点", "分", "秒", "任务", "星期", "内容")'
               " values (?,?,?,?,?,?,?,?,?,?,?)", [(r[0],) + r[1:] for r in rows])
db.commit()
PY
mkdir -p "$work/home/Desktop"
xvfb_start
HOME="$work/home" SDL_AUDIODRIVER=dummy build/xhtimer-screenshots "$work" "$out"
