#!/usr/bin/env bash
# Runs a test with the fake notification server on the current (private) session bus.
# Meant to run under dbus-run-session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export FAKE_NOTIFICATIONS_LOG=$work/log FAKE_NOTIFICATIONS_CAPS=$work/caps
/usr/bin/python3 "$here/fake_notifications.py" "$work/ready" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 500); do
  [ -e "$work/ready" ] && break
  kill -0 "$server" 2>/dev/null || { echo "fake notification server failed" >&2; exit 1; }
  sleep 0.02
done
[ -e "$work/ready" ] || { echo "fake notification server did not start" >&2; exit 1; }
export FAKE_NOTIFICATIONS_PID=$server
"$@"
