# quorbell_add_plugin(<target> <juce_add_plugin identity arguments>
#                     SOURCES <source>...
#                     PICTURES <picture.png>...
#                     PICTURE_GENERATOR <source>)
#
# Adds one plug-in: its shared-code static library <target> (which tests and benchmarks link)
# and the format targets JUCE derives from it. Settings every plug-in of ours has in common are
# fixed here; identity comes from the build description.
#
# The window's pictures are drawn by the plug-in's own generator (a source defining
# quorbell::art::drawPictures, see common/art/Pictures.h) and committed; they are compiled in as
# <target>BinaryData (header <target>BinaryData.h, namespace <target>BinaryData).
# `cmake --build <dir> --target <lower-case target>_art` draws them again over the committed files
# after the art code has changed (not part of the default build).

# The product code all plug-ins share (common/). Each deliverable has its own copy compiled in:
# they share nothing at run time.
juce_add_binary_data(quorbell_fonts
    HEADER_NAME QuorbellFonts.h
    NAMESPACE QuorbellFonts
    SOURCES
        "${PROJECT_SOURCE_DIR}/common/fonts/LiberationSans-Regular.ttf"
        "${PROJECT_SOURCE_DIR}/common/fonts/LiberationSans-Bold.ttf")
add_library(quorbell_common STATIC
    "${PROJECT_SOURCE_DIR}/common/EmbeddedFonts.cpp"
    "${PROJECT_SOURCE_DIR}/common/StateBlockGuard.cpp"
    "${PROJECT_SOURCE_DIR}/common/StoreStateCheck.cpp")
target_include_directories(quorbell_common PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(quorbell_common
    PUBLIC quorbell_juce
    PRIVATE quorbell_fonts juce::juce_recommended_warning_flags)
set_target_properties(quorbell_fonts quorbell_common PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    CXX_VISIBILITY_PRESET hidden)

include("${CMAKE_CURRENT_LIST_DIR}/../vst3/PluginCompatibility.cmake")

function(quorbell_add_plugin target)
    cmake_parse_arguments(ARG "" "PICTURE_GENERATOR" "SOURCES;PICTURES" ${ARGN})

    juce_add_plugin(${target}
        ${ARG_UNPARSED_ARGUMENTS}
        COMPANY_NAME "Quorbell"
        PLUGIN_MANUFACTURER_CODE Manu
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE)

    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target}
        PUBLIC quorbell_common quorbell_juce
        PRIVATE juce::juce_recommended_warning_flags)

    quorbell_add_pictures(${target} ${ARG_PICTURE_GENERATOR} ${ARG_PICTURES})

    if(TARGET ${target}_VST3)
        quorbell_add_vst3_entry(${target})
        install(CODE "
            file(REMOVE_RECURSE \"${QUORBELL_VST3_DIR}/${target}.vst3\")
            file(COPY \"$<TARGET_GENEX_EVAL:${target}_VST3,$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\"
                 DESTINATION \"${QUORBELL_VST3_DIR}\")
            message(STATUS \"Installed ${QUORBELL_VST3_DIR}/${target}.vst3\")")
    endif()
endfunction()

# The pictures' half of quorbell_add_plugin.
function(quorbell_add_pictures target generator)
    set(pictures)
    foreach(picture IN LISTS ARGN)
        get_filename_component(picture "${picture}" ABSOLUTE)
        list(APPEND pictures "${picture}")
    endforeach()

    set(data ${target}BinaryData)
    juce_add_binary_data(${data} HEADER_NAME ${data}.h NAMESPACE ${data} SOURCES ${pictures})
    set_target_properties(${data} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE only encodes again when the list of files changes; make it follow their contents too.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${data}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${pictures})
    target_link_libraries(${target} PUBLIC ${data})

    string(TOLOWER "${target}" name)
    add_executable(${name}_art_generator EXCLUDE_FROM_ALL
        "${generator}" "${PROJECT_SOURCE_DIR}/common/art/PicturesMain.cpp")
    target_link_libraries(${name}_art_generator PRIVATE quorbell_common)
    add_custom_target(${name}_art
        COMMAND ${name}_art_generator ${pictures}
        COMMENT "Drawing ${target}'s pictures"
        VERBATIM)
endfunction()
