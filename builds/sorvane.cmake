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
        sorvane/SorvaneAudioProcessorEditor.cpp)

# The window's pictures and the fonts it draws its texts with, compiled into the plug-in.
juce_add_binary_data(SorvaneBinaryData
    HEADER_NAME SorvaneBinaryData.h
    NAMESPACE SorvaneBinaryData
    SOURCES
        ${PROJECT_SOURCE_DIR}/sorvane/art/UI.png
        ${PROJECT_SOURCE_DIR}/sorvane/art/INPUT.png
        ${PROJECT_SOURCE_DIR}/sorvane/art/OUTPUT.png
        ${PROJECT_SOURCE_DIR}/sorvane/fonts/LiberationSans-Regular.ttf
        ${PROJECT_SOURCE_DIR}/sorvane/fonts/LiberationSans-Bold.ttf)
set_target_properties(SorvaneBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_sources(Sorvane PRIVATE sorvane/ImageKnobLookAndFeel.cpp)
target_link_libraries(Sorvane PUBLIC SorvaneBinaryData)

# The pictures are drawn by code and committed beside it; `cmake --build <dir> --target
# sorvane_art` draws them again into sorvane/art after the art code has changed.
add_executable(SorvaneArt EXCLUDE_FROM_ALL sorvane/art/SorvaneArt.cpp)
target_link_libraries(SorvaneArt PRIVATE quorbell_juce)
add_custom_target(sorvane_art
    COMMAND SorvaneArt "${CMAKE_CURRENT_SOURCE_DIR}/sorvane/fonts" "${CMAKE_CURRENT_SOURCE_DIR}/sorvane/art"
    COMMENT "Drawing the Sorvane pictures"
    VERBATIM)
