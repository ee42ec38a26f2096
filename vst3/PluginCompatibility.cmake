# quorbell_add_vst3_compatibility(<plug-in target>)
#
# Gives the plug-in's VST 3 module the "Plugin Compatibility Class" after the framework's two
# classes. JUCE 7's wrapper has no such class and no way to add one, so the module compiles the
# wrapper itself (vst3/Vst3Entry.cpp, entry point renamed and wrapped) in place of the copy that
# JUCE's client library would add, and keeps that library's compile definitions.
include_guard(GLOBAL)

set(QUORBELL_VST3_COMPATIBILITY_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(quorbell_add_vst3_compatibility plugin)
    set(module ${plugin}_VST3)
    set(client juce_audio_plugin_client_VST3)

    get_target_property(links ${module} LINK_LIBRARIES)
    list(REMOVE_ITEM links juce::${client})
    set_property(TARGET ${module} PROPERTY LINK_LIBRARIES ${links})

    get_target_property(definitions ${client} INTERFACE_COMPILE_DEFINITIONS)
    target_compile_definitions(${module} PRIVATE ${definitions})

    target_sources(${module} PRIVATE
        "${QUORBELL_VST3_COMPATIBILITY_DIR}/Vst3Entry.cpp"
        "${QUORBELL_VST3_COMPATIBILITY_DIR}/CompatibilityFactory.cpp")
    target_link_options(${module} PRIVATE
        "LINKER:--version-script=${QUORBELL_VST3_COMPATIBILITY_DIR}/Vst3Exports.map")
    set_property(TARGET ${module} APPEND PROPERTY
        LINK_DEPENDS "${QUORBELL_VST3_COMPATIBILITY_DIR}/Vst3Exports.map")
endfunction()
