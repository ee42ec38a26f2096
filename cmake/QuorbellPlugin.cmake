# quorbell_add_plugin(<target> SOURCES ... <juce_add_plugin identity arguments>)
#
# Adds one plug-in: its shared-code static library <target> (which tests and benchmarks link)
# and the format targets JUCE derives from it. Settings every plug-in of ours has in common are
# fixed here; identity comes from the build description. The common code in common/ is compiled
# into each plug-in's own library: the deliverables share nothing at run time.
set(QUORBELL_COMMON_SOURCES "${CMAKE_CURRENT_LIST_DIR}/../common/StateBlockGuard.cpp")
include("${CMAKE_CURRENT_LIST_DIR}/../vst3/PluginCompatibility.cmake")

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

    target_sources(${target} PRIVATE ${ARG_SOURCES} ${QUORBELL_COMMON_SOURCES})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target}
        PUBLIC quorbell_juce
        PRIVATE juce::juce_recommended_warning_flags)

    if(TARGET ${target}_VST3)
        quorbell_add_vst3_entry(${target})
        install(CODE "
            file(REMOVE_RECURSE \"${QUORBELL_VST3_DIR}/${target}.vst3\")
            file(COPY \"$<TARGET_GENEX_EVAL:${target}_VST3,$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\"
                 DESTINATION \"${QUORBELL_VST3_DIR}\")
            message(STATUS \"Installed ${QUORBELL_VST3_DIR}/${target}.vst3\")")
    endif()
endfunction()
