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
        kestrum/CustomKnobLookAndFeel.cpp)

# The VST 3 module also offers the "Plugin Compatibility Class" (it replaces no older classes).
include("${PROJECT_SOURCE_DIR}/vst3/PluginCompatibility.cmake")
quorbell_add_vst3_compatibility(Kestrum)

# Kestrum's pictures are drawn by our own generator; the PNGs it wrote are committed beside it.
# `cmake --build <dir> --target kestrum_art` draws them again (not part of the default build).
add_executable(kestrum_art_generator EXCLUDE_FROM_ALL kestrum/art/KestrumArtGenerator.cpp)
target_link_libraries(kestrum_art_generator PRIVATE quorbell_juce)

set(KESTRUM_FONT_DIR "/usr/share/fonts/truetype/liberation2"
    CACHE PATH "Directory holding LiberationSans-Regular.ttf and LiberationSans-Bold.ttf (fonts-liberation2)")
foreach(face IN ITEMS Regular Bold)
    if(NOT EXISTS "${KESTRUM_FONT_DIR}/LiberationSans-${face}.ttf")
        message(FATAL_ERROR "LiberationSans-${face}.ttf not found in ${KESTRUM_FONT_DIR}: install fonts-liberation2")
    endif()
endforeach()

add_custom_target(kestrum_art
    COMMAND kestrum_art_generator "${PROJECT_SOURCE_DIR}/kestrum/art" "${KESTRUM_FONT_DIR}"
    DEPENDS kestrum_art_generator
    COMMENT "Drawing Kestrum's pictures into kestrum/art")

# The pictures and the Liberation Sans faces (SIL Open Font License) the window's texts use.
juce_add_binary_data(KestrumBinaryData
    HEADER_NAME KestrumBinaryData.h
    NAMESPACE KestrumBinaryData
    SOURCES
        "${PROJECT_SOURCE_DIR}/kestrum/art/UI.png"
        "${PROJECT_SOURCE_DIR}/kestrum/art/Gain_Reduction_UI.png"
        "${PROJECT_SOURCE_DIR}/kestrum/art/Knob_UI_Left.png"
        "${PROJECT_SOURCE_DIR}/kestrum/art/Knob_UI_Right.png"
        "${KESTRUM_FONT_DIR}/LiberationSans-Regular.ttf"
        "${KESTRUM_FONT_DIR}/LiberationSans-Bold.ttf")
set_target_properties(KestrumBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(Kestrum PRIVATE KestrumBinaryData)

# Opens the window on an X display with the limiter at work; used for the product screenshot.
add_executable(kestrum_editor_preview EXCLUDE_FROM_ALL
    kestrum/art/KestrumEditorPreview.cpp
    tests/common/XServerPrimer.cpp)
target_include_directories(kestrum_editor_preview PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(kestrum_editor_preview PRIVATE Kestrum X11)
