# The embedded piano bank: the build-time tool packs the grand piano of Debian's
# musescore-general-soundfont-small into the "HXPIANO1" container once per build folder, and
# the core library carries the container as read-only data through the assembler's .incbin
# (a C array of its size would compile slowly).

add_subdirectory ("${CMAKE_SOURCE_DIR}/tools/pianobank" "${CMAKE_BINARY_DIR}/tools/pianobank")
enable_language (ASM)

set (PLAXELS_PIANO_FONT_PACKAGE musescore-general-soundfont-small)
execute_process (COMMAND dpkg -L ${PLAXELS_PIANO_FONT_PACKAGE}
                 OUTPUT_VARIABLE piano_font_files RESULT_VARIABLE piano_font_listed ERROR_QUIET)
string (REGEX MATCH "[^\n]*/MuseScore_General_Lite\\.sf3" PLAXELS_PIANO_FONT "${piano_font_files}")

if (NOT piano_font_listed EQUAL 0 OR NOT PLAXELS_PIANO_FONT OR NOT EXISTS "${PLAXELS_PIANO_FONT}")
    message (FATAL_ERROR "The piano recordings come from the Debian package ${PLAXELS_PIANO_FONT_PACKAGE}, "
                         "which is not installed: run tools/setup-debian.sh")
endif()

set (PLAXELS_PIANO_BANK "${CMAKE_BINARY_DIR}/resources/PianoBank.hxpiano")

add_custom_command (OUTPUT "${PLAXELS_PIANO_BANK}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/resources"
    COMMAND plaxels_pianobank pack "${PLAXELS_PIANO_FONT}" "${PLAXELS_PIANO_BANK}"
    DEPENDS plaxels_pianobank "${PLAXELS_PIANO_FONT}"
    COMMENT "Packing the piano recordings"
    VERBATIM)

target_sources (plaxels_core PRIVATE "${CMAKE_SOURCE_DIR}/resources/EmbeddedPianoBank.S" "${PLAXELS_PIANO_BANK}")
set_source_files_properties ("${CMAKE_SOURCE_DIR}/resources/EmbeddedPianoBank.S" PROPERTIES
    OBJECT_DEPENDS "${PLAXELS_PIANO_BANK}"
    COMPILE_DEFINITIONS "PLAXELS_PIANO_BANK_FILE=\"${PLAXELS_PIANO_BANK}\"")
