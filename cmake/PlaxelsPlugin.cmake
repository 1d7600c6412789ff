# The VST3 plug-in and the standalone program: only JUCE's client on top of plaxels_core.

juce_add_plugin (PLAXELS
    PRODUCT_NAME "PLAXELS"
    COMPANY_NAME "Korvane"
    BUNDLE_ID "com.korvane.plaxels"
    PLUGIN_MANUFACTURER_CODE Krvn
    PLUGIN_CODE Plxl
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Instrument Synth)

target_link_libraries (PLAXELS PRIVATE plaxels_core)
