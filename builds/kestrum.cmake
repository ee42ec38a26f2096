# Kestrum: brick-wall limiter. VST 3 module; the AAX plug-in is built from the same sources.
quorbell_add_plugin(Kestrum
    PRODUCT_NAME "Kestrum"
    PLUGIN_NAME "Kestrum"
    DESCRIPTION "Kestrum"
    VERSION "4"
    PLUGIN_CODE G9e3
    COMPANY_WEBSITE "Quorbell"
    COMPANY_EMAIL "Quorbell"
    FORMATS VST3
    VST3_CATEGORIES Fx
    SOURCES
        kestrum/ReleaseTimeAnalyser.cpp
        kestrum/KestrumAudioProcessor.cpp
        kestrum/KestrumAudioProcessorEditor.cpp
        kestrum/GainReductionMeterComponent.cpp
        kestrum/CursorHidingSlider.cpp
        kestrum/CustomKnobLookAndFeel.cpp
    PICTURES
        kestrum/art/UI.png
        kestrum/art/Gain_Reduction_UI.png
        kestrum/art/Knob_UI_Left.png
        kestrum/art/Knob_UI_Right.png
    PICTURE_GENERATOR kestrum/art/KestrumArtGenerator.cpp)

# The VST 3 module also offers the "Plugin Compatibility Class" (it replaces no older classes).
quorbell_add_vst3_compatibility(Kestrum)
