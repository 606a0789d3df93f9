#!/usr/bin/env bash
# Runs the command with a loopback of its own, so that the fixed backend port the agent is built
# against never meets another run's backend on the same machine. Where the system gives no network
# namespace (it takes root, and iproute2), the command runs on the shared loopback with a warning;
# where every test must run as written (TAVRIN_REQUIRE_ALL_TESTS=1, which ./scripts/test sets),
# that fails instead.
set -euo pipefail
if command -v ip >/dev/null && unshare --net -- true 2>/dev/null; then
    exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' bash "$@"
fi
if [ "${TAVRIN_REQUIRE_ALL_TESTS:-}" = 1 ]; then
    echo "private-loopback.sh: cannot give the test a loopback of its own (no network namespace:" \
        "it takes root, and iproute2); not running it on the shared one" >&2
    exit 1
fi
echo "private-loopback.sh: WARNING: no loopback of its own (no network namespace: it takes root," \
    "and iproute2); running on the shared loopback, where another run's backend may hold the port" >&2
exec "$@"
