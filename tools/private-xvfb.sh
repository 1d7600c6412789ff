# Starts a private Xvfb for the script that sources this file: start_private_xvfb exports DISPLAY
# and sets xvfb_pid; stop_private_xvfb ends the server. HX_XVFB_ARGS adds server arguments (such
# as "-extension GLX"); HX_XVFB_SERVER names another program to start with Xvfb's arguments.
#
# An X server resets when its last client leaves, and a client that connects during the reset
# can wait forever for its answer: the server runs with -noreset, and start_private_xvfb returns
# only after a first client has connected and closed cleanly. A server that does not answer
# within a few seconds is replaced once by a fresh one; when that one stays silent too,
# start_private_xvfb says so and returns 1.

xvfb_pid=""
xvfb_display_file=""
# A server that starts takes well under a second; a client on it, a few milliseconds.
xvfb_start_seconds=10
xvfb_answer_seconds=5

stop_private_xvfb() {
    if [ -n "${xvfb_pid}" ]; then
        kill "${xvfb_pid}" 2>/dev/null || true
        wait "${xvfb_pid}" 2>/dev/null || true
    fi
    [ -z "${xvfb_display_file}" ] || rm -f "${xvfb_display_file}"
    xvfb_pid=""
    xvfb_display_file=""
}

# One server: 0 when it answered a client, else 1 with the server stopped again.
try_private_xvfb() {
    xvfb_display_file=$(mktemp)
    # The server picks a free display number itself and writes it to the file once it accepts
    # clients: a number chosen here could be taken by another server starting at the same
    # moment, and two parallel tests would then share one pointer and one screen.
    # shellcheck disable=SC2086
    "${HX_XVFB_SERVER:-Xvfb}" -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp ${HX_XVFB_ARGS:-} \
        3>"${xvfb_display_file}" >/dev/null 2>&1 &
    xvfb_pid=$!

    local deadline=$((SECONDS + xvfb_start_seconds))
    while [ ! -s "${xvfb_display_file}" ] && [ "${SECONDS}" -lt "${deadline}" ] && kill -0 "${xvfb_pid}" 2>/dev/null; do
        sleep 0.1
    done

    if [ -s "${xvfb_display_file}" ]; then
        local display
        display=":$(head -n 1 "${xvfb_display_file}")"

        if timeout -k 1 "${xvfb_answer_seconds}" xdpyinfo -display "${display}" >/dev/null 2>&1; then
            export DISPLAY="${display}"
            return 0
        fi

        echo "$(basename "$0"): the private X server ${display} did not answer a client within ${xvfb_answer_seconds} s" >&2
    elif kill -0 "${xvfb_pid}" 2>/dev/null; then
        echo "$(basename "$0"): the private X server gave no display within ${xvfb_start_seconds} s" >&2
    else
        echo "$(basename "$0"): the private X server ended before it gave a display" >&2
    fi

    stop_private_xvfb
    return 1
}

start_private_xvfb() {
    try_private_xvfb && return 0
    echo "$(basename "$0"): starting a fresh X server" >&2
    try_private_xvfb && return 0
    echo "$(basename "$0"): no private X server answered, twice in a row: giving up without running the command" >&2
    return 1
}
