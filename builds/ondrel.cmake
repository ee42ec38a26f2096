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
        ondrel/DBSlider.cpp)

# The VST 3 module also offers the "Plugin Compatibility Class" (it replaces no older classes).
include("${PROJECT_SOURCE_DIR}/vst3/PluginCompatibility.cmake")
quorbell_add_vst3_compatibility(Ondrel)

# The window's pictures, and Liberation Sans (SIL Open Font License, Debian fonts-liberation2) so
# that its texts look the same whatever fonts the user's machine has.
set(ONDREL_FONT_DIR "/usr/share/fonts/truetype/liberation2")
foreach(font IN ITEMS LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
    if(NOT EXISTS "${ONDREL_FONT_DIR}/${font}")
        message(FATAL_ERROR "${ONDREL_FONT_DIR}/${font} is missing: install fonts-liberation2")
    endif()
endforeach()

set(ONDREL_EMBEDDED_FILES
    "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/UI.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/Knob1.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/Knob2.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/Knob3.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/Knob4.png"
    "${ONDREL_FONT_DIR}/LiberationSans-Regular.ttf"
    "${ONDREL_FONT_DIR}/LiberationSans-Bold.ttf")
juce_add_binary_data(OndrelBinaryData
    HEADER_NAME OndrelBinaryData.h
    NAMESPACE OndrelBinaryData
    SOURCES ${ONDREL_EMBEDDED_FILES})
set_target_properties(OndrelBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE only re-encodes when the list of files changes; make it follow their contents too.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_OndrelBinaryData/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${ONDREL_EMBEDDED_FILES})
target_link_libraries(Ondrel PUBLIC OndrelBinaryData)

# The pictures are drawn by code and committed beside it; `cmake --build <dir> --target
# ondrel_art` draws them again into ondrel/art after the art code has changed.
add_executable(OndrelArt EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art/OndrelArt.cpp")
target_link_libraries(OndrelArt PRIVATE quorbell_juce)
add_custom_target(ondrel_art
    COMMAND OndrelArt "${CMAKE_CURRENT_SOURCE_DIR}/ondrel/art"
        "${ONDREL_FONT_DIR}/LiberationSans-Regular.ttf" "${ONDREL_FONT_DIR}/LiberationSans-Bold.ttf"
    COMMENT "Drawing the Ondrel pictures"
    VERBATIM)
