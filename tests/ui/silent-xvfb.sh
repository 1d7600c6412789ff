#!/usr/bin/env bash
# An X server that never answers a client, started with Xvfb's arguments: a real Xvfb stopped
# as soon as it listens, so that a client connects and its request is never read. Each start
# appends the stopped server's process id to the file SILENT_XVFB_LOG; the starts after the
# first SILENT_XVFB_RUNS (all when unset) run a plain Xvfb instead.
set -u

starts=1
if [ -n "${SILENT_XVFB_LOG:-}" ] && [ -e "${SILENT_XVFB_LOG}" ]; then
    starts=$(($(wc -l <"${SILENT_XVFB_LOG}") + 1))
fi

if [ -n "${SILENT_XVFB_RUNS:-}" ] && [ "${starts}" -gt "${SILENT_XVFB_RUNS}" ]; then
    exec Xvfb "$@"
fi

# The caller's display file stays empty until the server is stopped.
args=()
caller_fd=""
while [ $# -gt 0 ]; do
    if [ "$1" = -displayfd ]; then
        caller_fd=$2
        args+=(-displayfd 4)
        shift 2
    else
        args+=("$1")
        shift
    fi
done

number_file=$(mktemp)
Xvfb "${args[@]}" 4>"${number_file}" &
server=$!
# Reaped before this script ends, so that the server never outlives its starter.
trap 'kill -KILL "${server}" 2>/dev/null; wait "${server}" 2>/dev/null; rm -f "${number_file}"' EXIT
trap 'exit 0' TERM INT

while [ ! -s "${number_file}" ] && kill -0 "${server}" 2>/dev/null; do
    sleep 0.05
done

kill -STOP "${server}"
[ -z "${SILENT_XVFB_LOG:-}" ] || echo "${server}" >>"${SILENT_XVFB_LOG}"
eval "cat \"\${number_file}\" >&${caller_fd}"

while kill -0 "${server}" 2>/dev/null; do
    sleep 0.2
done
