# Synthetic piano containers that the bank tool writes at build time (sine recordings at their
# roots' pitches, one marker frequency per layer; see tools/pianobank/SyntheticBank.h). The test
# programs read them from PLAXELS_PIANO_TEST_BANKS and link the tool's writer to put together
# containers of their own.

set (piano_test_bank_dir "${CMAKE_CURRENT_BINARY_DIR}/piano-banks")
set (piano_test_bank_files)

function (plaxels_piano_test_bank name)
    set (file "${piano_test_bank_dir}/${name}.hxpiano")
    add_custom_command (OUTPUT "${file}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${piano_test_bank_dir}"
        COMMAND plaxels_pianobank synthetic "${file}" ${ARGN}
        DEPENDS plaxels_pianobank
        VERBATIM)
    set (piano_test_bank_files ${piano_test_bank_files} "${file}" PARENT_SCOPE)
endfunction()

# The layout of a four-layer piano: 29 roots 21..108 three keys apart without 60, each zone its
# root +-1 key.
plaxels_piano_test_bank (layout --rate 48000 --roots 21-108/3 --skip 60 --spread 1
                         --layers 1-40,41-61,62-100,101-127 --markers 3000,4000,5000,6000 --seconds 1)
plaxels_piano_test_bank (mono --rate 44100 --roots 60-60 --channels 1 --tune -7 --seconds 0.25)
plaxels_piano_test_bank (sixty-seconds --rate 8000 --roots 60-60 --channels 1 --seconds 60)
plaxels_piano_test_bank (over-sixty-seconds --rate 8000 --roots 60-60 --channels 1 --seconds 60.01)

add_custom_target (piano_test_banks DEPENDS ${piano_test_bank_files})
add_dependencies (engine_tests piano_test_banks)

foreach (target engine_tests fuzz_tests)
    target_link_libraries (${target} PRIVATE plaxels_bankwriter)
    target_compile_definitions (${target} PRIVATE PLAXELS_PIANO_TEST_BANKS="${piano_test_bank_dir}")
endforeach()
