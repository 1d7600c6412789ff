#!/usr/bin/env bash
# with-display.sh against private X servers that do not answer: one that holds every client's
# request unread is replaced once by a fresh server; when that one is silent too, or no server
# starts at all, it gives up within seconds with its message and never runs the command. No
# server it started outlives it.
# usage: with-display-silent-server.sh WITH_DISPLAY SILENT_XVFB
set -u

with_display=$1
silent_xvfb=$2
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
failures=0
# Two servers of a few seconds each, with room for a loaded machine.
give_up_seconds=45

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A process that is gone or only waits to be reaped.
gone() {
    [ ! -e "/proc/$1" ] || [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# name, server program, silent starts ("" for all), whether the command runs, expected message
run_case() {
    local name=$1 server=$2 silent_runs=$3 runs_command=$4 message=$5
    local log="${work}/${name}.servers" marker="${work}/${name}.ran" errors="${work}/${name}.err"
    local started=${SECONDS}

    # A with-display.sh that waits on the silent server for good is stopped here.
    env -u DISPLAY HX_XVFB_SERVER="${server}" SILENT_XVFB_LOG="${log}" SILENT_XVFB_RUNS="${silent_runs}" \
        timeout -k 5 "${give_up_seconds}" "${with_display}" sh -c 'xdpyinfo >/dev/null && touch "$0"' "${marker}" 2>"${errors}"
    local status=$?
    echo "${name}: status ${status} after $((SECONDS - started)) s"
    sed 's/^/    /' "${errors}"
    [ "${status}" -ne 124 ] || fail "${name}: with-display.sh did not give up within ${give_up_seconds} s"

    if [ "${runs_command}" = yes ]; then
        [ "${status}" -eq 0 ] && [ -e "${marker}" ] || fail "${name}: the command did not run on an answering display"
    else
        [ "${status}" -ne 0 ] || fail "${name}: with-display.sh reported success"
        [ ! -e "${marker}" ] || fail "${name}: the command ran"
    fi

    grep -qF -- "${message}" "${errors}" || fail "${name}: no message '${message}'"

    if [ -e "${log}" ]; then
        while read -r pid; do
            gone "${pid}" || { fail "${name}: the silent server ${pid} outlived with-display.sh"; kill -KILL "${pid}"; }
        done <"${log}"
    fi
}

run_case every-server-silent "${silent_xvfb}" "" no "no private X server answered, twice in a row"
run_case first-server-silent "${silent_xvfb}" 1 yes "starting a fresh X server"
run_case no-server-starts false "" no "ended before it gave a display"

[ "${failures}" -eq 0 ]
