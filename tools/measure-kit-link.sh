#!/usr/bin/env bash
# By hand, not in CI: how long a click on ONE KIT holds the message thread while colour 1's kit
# names a loop that is not there, so that the link searches the whole sample root for it (twice:
# once to seed the shared kit, once when the kits are refreshed). The sample root is a fresh
# folder of 10,000 files in 220 nested folders; the same click against an empty root is the
# baseline. Each case runs the UI test host's editor page RUNS times (default 5) and prints each
# click's time and the median, in milliseconds.
# usage: tools/measure-kit-link.sh [BUILD_FOLDER] [RUNS]   (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
host="${build}/tests/ui/plaxels_ui_host"
[ -x "${host}" ] || { echo "no ${host}: build it first (tools/build.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

# 20 folders of 10 folders, each with 50 files that are no loop the kit names.
big="${work}/big"
for a in $(seq 1 20); do
    for b in $(seq 1 10); do
        folder="${big}/set${a}/take${b}"
        mkdir -p "${folder}"
        (cd "${folder}" && touch $(seq -f "hit%03g.wav" 1 50))
    done
done
empty="${work}/empty"
mkdir -p "${empty}"
echo "sample root: $(find "${big}" -type f | wc -l) files in $(find "${big}" -mindepth 1 -type d | wc -l) folders"

# At 1200 x 700 with the transport shown: the SOUND tab's button and ONE KIT.
sound_tab="596,26"
one_kit="436,81"

run_case() {
    local root=$1 times=()
    for _ in $(seq 1 "${runs}"); do
        local missing="${root}/set7/take3/gone_loop.flac"
        local steps="click ${sound_tab}; sample-root ${root}; kit-path 0 ${missing} set7/take3/gone_loop.flac; timed-click ${one_kit}"
        local line
        line=$(HX_STANDALONE_TRANSPORT=1 HX_PLAXELS_UITEST_KITLINK=per tools/with-display.sh "${host}" --page=editor \
               --size=1200x700 --after=50 --actions="${steps}" --report 2>/dev/null | grep '^timedClickMs ' || true)
        [ -n "${line}" ] || { echo "the host reported no click time"; exit 1; }
        times+=("${line#timedClickMs }")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$2" '{ t[NR] = $1; all = all " " $1 }
        END { print name ": " all " ms, median " t[int((NR + 1) / 2)] " ms" }'
}

run_case "${empty}" "empty root"
run_case "${big}" "10,000 files"
