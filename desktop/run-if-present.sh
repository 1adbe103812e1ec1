#!/bin/sh
# Runs a checking tool; exits 77 (a skipped test) when it is not installed.
if ! command -v "$1" >/dev/null 2>&1; then
    echo "$1 is not installed: check skipped"
    exit 77
fi
exec "$@"
