# Ondrel: four-band fixed-frequency equaliser. VST 3 module only.
quorbell_add_plugin(Ondrel
    PRODUCT_NAME "Ondrel"
    PLUGIN_NAME "Ondrel"
    DESCRIPTION "Ondrel"
    VERSION "2.0"
    PLUGIN_CODE Bt6q
    COMPANY_WEBSITE "Quorbell"
    COMPANY_EMAIL "Quorbell"
    FORMATS VST3
    VST3_CATEGORIES Fx EQ
    SOURCES
        ondrel/OndrelAudioProcessor.cpp
        ondrel/FilterChain.cpp
        ondrel/PluginEditor.cpp
        ondrel/DBSlider.cpp
    PICTURES
        ondrel/art/UI.png
        ondrel/art/Knob1.png
        ondrel/art/Knob2.png
        ondrel/art/Knob3.png
        ondrel/art/Knob4.png
    PICTURE_GENERATOR ondrel/art/OndrelArt.cpp)

# The VST 3 module also offers the "Plugin Compatibility Class" (it replaces no older classes).
quorbell_add_vst3_compatibility(Ondrel)
