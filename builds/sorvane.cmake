# Sorvane: tape-style saturation. VST 3 module; the AAX plug-in is built from the same sources.
quorbell_add_plugin(Sorvane
    PRODUCT_NAME "Sorvane"
    PLUGIN_NAME "Sorvane"
    DESCRIPTION "Sorvane"
    VERSION "1.0.0"
    PLUGIN_CODE P1ki
    COMPANY_WEBSITE "https://www.quorbell.com"
    COMPANY_EMAIL ""
    FORMATS VST3
    VST3_CATEGORIES Fx
    SOURCES
        sorvane/PinkNoiseGenerator.cpp
        sorvane/SorvaneAudioProcessor.cpp
        sorvane/SorvaneAudioProcessorEditor.cpp
        sorvane/ImageKnobLookAndFeel.cpp
    PICTURES
        sorvane/art/UI.png
        sorvane/art/INPUT.png
        sorvane/art/OUTPUT.png
    PICTURE_GENERATOR sorvane/art/SorvaneArt.cpp)
