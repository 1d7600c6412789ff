#!/usr/bin/env bash
# Starts the standalone program with a fresh HOME, checks that it is still running after a few
# seconds (with or without an audio device), then ends it.
set -u

program="$1"
seconds="${2:-4}"

home=$(mktemp -d)
trap 'rm -rf "${home}"' EXIT

HOME="${home}" XDG_CONFIG_HOME="" "${program}" >"${home}/output.log" 2>&1 &
pid=$!

sleep "${seconds}"

if ! kill -0 "${pid}" 2>/dev/null; then
    wait "${pid}"
    echo "the standalone program ended early with status $?"
    cat "${home}/output.log"
    exit 1
fi

kill -TERM "${pid}" 2>/dev/null

for _ in $(seq 1 50); do
    kill -0 "${pid}" 2>/dev/null || break
    sleep 0.1
done

kill -KILL "${pid}" 2>/dev/null || true
wait "${pid}" 2>/dev/null || true
echo "the standalone program stayed up for ${seconds} s"
exit 0
