# quorbell_add_plugin(<target> SOURCES ... <juce_add_plugin identity arguments>)
#
# Adds one plug-in: its shared-code static library <target> (which tests and benchmarks link)
# and the format targets JUCE derives from it. Settings every plug-in of ours has in common are
# fixed here; identity comes from the build description.
function(quorbell_add_plugin target)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})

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
        PUBLIC quorbell_juce
        PRIVATE juce::juce_recommended_warning_flags)

    if(TARGET ${target}_VST3)
        install(CODE "
            file(REMOVE_RECURSE \"${QUORBELL_VST3_DIR}/${target}.vst3\")
            file(COPY \"$<TARGET_GENEX_EVAL:${target}_VST3,$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\"
                 DESTINATION \"${QUORBELL_VST3_DIR}\")
            message(STATUS \"Installed ${QUORBELL_VST3_DIR}/${target}.vst3\")")
    endif()
endfunction()
