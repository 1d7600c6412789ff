# The embedded piano bank: the build-time tool packs the grand piano of Debian's
# musescore-general-soundfont-small into the "HXPIANO1" container once per build folder.

add_subdirectory ("${CMAKE_SOURCE_DIR}/tools/pianobank" "${CMAKE_BINARY_DIR}/tools/pianobank")
