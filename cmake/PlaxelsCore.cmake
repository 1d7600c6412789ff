# The static library that holds all of the system's code and compiles the JUCE modules once.
# The plug-in, the tests and the benchmarks link it.

set (PLAXELS_SOURCE_DIRS processor engine editor canvas sound tuning panels visuals resources platform)

set (PLAXELS_CORE_SOURCES)
foreach (dir IN LISTS PLAXELS_SOURCE_DIRS)
    file (GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
          "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h")
    list (APPEND PLAXELS_CORE_SOURCES ${dir_sources})
endforeach()

add_library (plaxels_core STATIC ${PLAXELS_CORE_SOURCES})

# platform/ asks the X server itself whether a window is viewable.
find_package (X11 REQUIRED)

# The hot DSP is compiled for several instruction sets side by side (engine/DspPath.h). Fused
# multiply-adds where the compiler chose them would round what is carried from sample to sample
# (the oscillators, the envelopes, the delay's feedback, the piano's filters) differently on the
# paths with FMA, so that they drift apart from the SSE2 path: those files fuse only where they
# say so.
set_source_files_properties (
    "${CMAKE_SOURCE_DIR}/engine/DspMix.cpp"
    "${CMAKE_SOURCE_DIR}/engine/synth/SynthVoice.cpp"
    "${CMAKE_SOURCE_DIR}/engine/fx/ModulatedDelay.cpp"
    "${CMAKE_SOURCE_DIR}/engine/piano/PianoVoice.cpp"
    PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

# The HUD typefaces, committed as TrueType files (tools/fetch-hud-fonts.sh made them).
juce_add_binary_data (plaxels_hud_fonts
    HEADER_NAME HudFontData.h
    NAMESPACE HudFontData
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/IBMPlexMono-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/IBMPlexMono-Bold.ttf")
set_target_properties (plaxels_hud_fonts PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# The top bar's logo, drawn by tools/draw-logo.py.
juce_add_binary_data (plaxels_logo
    HEADER_NAME LogoData.h
    NAMESPACE LogoData
    SOURCES "${CMAKE_SOURCE_DIR}/resources/logo.png")
set_target_properties (plaxels_logo PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# The factory presets, complete preset files that tools/factorypresets composed.
set (PLAXELS_FACTORY_PRESET_FILES)
foreach (name IN ITEMS "Init" "Drifter" "Rising Pitches" "Prime Numbers" "ARp as a weapon" "Adrift Synths")
    list (APPEND PLAXELS_FACTORY_PRESET_FILES "${CMAKE_SOURCE_DIR}/resources/presets/${name}.xml")
endforeach()
juce_add_binary_data (plaxels_factory_presets
    HEADER_NAME FactoryPresetData.h
    NAMESPACE FactoryPresetData
    SOURCES ${PLAXELS_FACTORY_PRESET_FILES})
# JUCE rebuilds its data only when the list of files changes; a regenerated preset must count too.
add_custom_command (OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_plaxels_factory_presets/JuceLibraryCode/BinaryData1.cpp"
                    APPEND DEPENDS ${PLAXELS_FACTORY_PRESET_FILES})
set_target_properties (plaxels_factory_presets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

target_include_directories (plaxels_core PUBLIC "${CMAKE_SOURCE_DIR}")

# The project's version, which the bundle carries too, for the About texts; on this one file only,
# so that a new version rebuilds nothing else.
set_source_files_properties ("${CMAKE_SOURCE_DIR}/panels/AboutInfo.cpp" PROPERTIES
    COMPILE_DEFINITIONS "PLAXELS_VERSION=\"${PROJECT_VERSION}\"")

target_compile_definitions (plaxels_core
    PUBLIC
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE
        $<TARGET_PROPERTY:plaxels_core,COMPILE_DEFINITIONS>)

target_include_directories (plaxels_core
    INTERFACE $<TARGET_PROPERTY:plaxels_core,INCLUDE_DIRECTORIES>)

set_target_properties (plaxels_core PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

target_link_libraries (plaxels_core
    PRIVATE
        plaxels_hud_fonts
        plaxels_logo
        plaxels_factory_presets
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_plugin_client
        juce::juce_opengl
        juce::juce_osc
        juce::juce_dsp
        X11::X11
    PUBLIC
        PkgConfig::CODECS
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
