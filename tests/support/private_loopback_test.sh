#!/usr/bin/env bash
# The private loopback gives the command a network of its own holding only an up loopback; where
# the system gives no network namespace (here an `unshare` that always fails), the command runs on
# the shared loopback with a warning, or not at all where every test must run as written.
# Usage: private_loopback_test.sh <private-loopback.sh>
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The command sees the loopback only, and it is up; the shared network is out of its sight.
links=$(TAVRIN_REQUIRE_ALL_TESTS=1 "$script" ip -o link show) || fail "no private loopback: $links"
[ "$(wc -l <<<"$links")" = 1 ] && grep -q ': lo: <LOOPBACK,UP' <<<"$links" \
    || fail "the command sees more than an up loopback: $links"
[ "$(readlink /proc/self/ns/net)" != "$(TAVRIN_REQUIRE_ALL_TESTS=1 "$script" readlink /proc/self/ns/net)" ] \
    || fail "the command runs in the shared network namespace"

# No network namespace to be had.
mkdir "$work/bin"
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' >"$work/bin/unshare"
chmod +x "$work/bin/unshare"
without_namespaces() { PATH="$work/bin:$PATH" "$script" sh -c 'echo ran >"$0"' "$work/ran"; }

status=0
TAVRIN_REQUIRE_ALL_TESTS=1 without_namespaces 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "ran on the shared loopback where every test must run as written"
[ ! -e "$work/ran" ] || fail "the command ran although the run failed"
grep -q "not running it on the shared one" "$work/err" || fail "no reason given: $(cat "$work/err")"

(unset TAVRIN_REQUIRE_ALL_TESTS && without_namespaces) 2>"$work/err" || fail "the command did not run on the shared loopback: $(cat "$work/err")"
[ "$(cat "$work/ran")" = ran ] || fail "the command did not run"
grep -q "WARNING: .*running on the shared loopback" "$work/err" || fail "no warning: $(cat "$work/err")"
echo "private loopback ok"
