# Sourced by the install tests: a scratch directory $tmp, removed on exit,
# with its own XDG directories and the offscreen platform, and two helpers.
tmp=$(mktemp -d /tmp/commlog-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# quietly LOG COMMAND...: the command's output goes to LOG and is shown on failure.
quietly() {
  local log=$1 status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  ((status == 0)) || { cat "$log" >&2; fail "$* exited with $status"; }
}
