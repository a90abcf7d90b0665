#!/usr/bin/env bash
# ./run demo: commlog-host -NetTap with the demo feed and the log window open.
#   host/demo.sh BIN_DIR [commlog-host options...]
# Without a display it runs offscreen, lets 140 packets through (the last
# one a holdings answer with many rows), writes a picture of the log window
# to demo.png in the folder above BIN_DIR (the demo's build folder, so the
# checkout stays as it was) and exits.
set -euo pipefail

bin=${1:?usage: host/demo.sh BIN_DIR [commlog-host options...]}
shift
host="$bin/commlog-host"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  picture="$(cd "$bin/.." && pwd)/demo.png"
  QT_QPA_PLATFORM=offscreen "$host" -NetTap --feed demo --count 140 --rate 1000 --show \
    --do feed --screenshot "$picture" --exit "$@"
  echo "demo: no display, so the log window was drawn offscreen; its picture is $picture"
  exit 0
fi

echo "demo: commlog-host is running; close its main window to quit"
exec "$host" -NetTap --feed demo --show "$@"
