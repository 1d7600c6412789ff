#!/usr/bin/env bash
# Refreshes the HUD typefaces in resources/fonts: IBM Plex Mono Regular and Bold (SIL Open Font
# License 1.1) from the npm package @ibm/plex-mono, turned from WOFF2 into TrueType. The results
# are committed, so a build needs no network; run this only to change the release.
# Needs npm and woff2_decompress (Debian packages npm and woff2).
set -euo pipefail
cd "$(dirname "$0")/.."

version="2.5.0"
out="resources/fonts"

for tool in npm woff2_decompress; do
    command -v "${tool}" >/dev/null || { echo "${tool} is missing (apt-get install npm woff2)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT

(cd "${work}" && npm pack --silent "@ibm/plex-mono@${version}" >/dev/null)
tar -xzf "${work}/ibm-plex-mono-${version}.tgz" -C "${work}"

mkdir -p "${out}"
for face in Regular Bold; do
    cp "${work}/package/fonts/complete/woff2/IBMPlexMono-${face}.woff2" "${work}/"
    woff2_decompress "${work}/IBMPlexMono-${face}.woff2" >/dev/null
    cp "${work}/IBMPlexMono-${face}.ttf" "${out}/"
done

install -m 644 "${work}/package/LICENSE.txt" "${out}/OFL.txt"
echo "IBM Plex Mono ${version} from npm @ibm/plex-mono" > "${out}/VERSION.txt"
ls -l "${out}"
