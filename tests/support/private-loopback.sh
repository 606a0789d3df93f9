#!/usr/bin/env bash
# Runs the command with a loopback of its own when the system allows it, so that the fixed backend
# port the agent is built against never meets another run's backend on the same machine.
set -euo pipefail
if command -v ip >/dev/null && unshare --net -- true 2>/dev/null; then
    exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' bash "$@"
fi
exec "$@"
