# quorbell_add_vst3_entry(<plug-in target>)
#
# Gives the plug-in's VST 3 module our own entry point around the framework's factory: it creates
# the framework's audio component with its stored state checked before the framework reads it
# (vst3/ComponentState.cpp), a process call's buses checked before the framework reads them
# (vst3/ArrangedBuses.cpp) and a block longer than announced cut into pieces the framework can
# hold (vst3/BlockPieces.cpp), and the framework's edit controller, both with the host's other
# calls checked (vst3/Vst3Entry.cpp). JUCE 7's wrapper has no way to change the classes of its
# factory, so the module compiles the wrapper itself (vst3/Vst3Entry.cpp, entry point renamed and
# wrapped) in place of the copy that JUCE's client library would add, and keeps that library's
# compile definitions. quorbell_add_plugin calls it for every VST 3 module.
#
# quorbell_add_vst3_compatibility(<plug-in target>)
#
# Also lists the "Plugin Compatibility Class" after the framework's two classes.
include_guard(GLOBAL)

set(QUORBELL_VST3_ENTRY_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(quorbell_add_vst3_entry plugin)
    set(module ${plugin}_VST3)
    set(client juce_audio_plugin_client_VST3)

    get_target_property(links ${module} LINK_LIBRARIES)
    list(REMOVE_ITEM links juce::${client})
    set_property(TARGET ${module} PROPERTY LINK_LIBRARIES ${links})

    get_target_property(definitions ${client} INTERFACE_COMPILE_DEFINITIONS)
    target_compile_definitions(${module} PRIVATE ${definitions})

    target_sources(${module} PRIVATE
        "${QUORBELL_VST3_ENTRY_DIR}/Vst3Entry.cpp"
        "${QUORBELL_VST3_ENTRY_DIR}/ModuleFactory.cpp"
        "${QUORBELL_VST3_ENTRY_DIR}/ComponentState.cpp"
        "${QUORBELL_VST3_ENTRY_DIR}/ArrangedBuses.cpp"
        "${QUORBELL_VST3_ENTRY_DIR}/BlockPieces.cpp")
    target_link_options(${module} PRIVATE
        "LINKER:--version-script=${QUORBELL_VST3_ENTRY_DIR}/Vst3Exports.map")
    set_property(TARGET ${module} APPEND PROPERTY
        LINK_DEPENDS "${QUORBELL_VST3_ENTRY_DIR}/Vst3Exports.map")

    # Under the sanitizers the module takes their run-time from the program that loads it (the
    # fuzz targets), so it links with those symbols left open.
    if(QUORBELL_FUZZ)
        target_link_options(${module} PRIVATE "LINKER:-z,undefs")
    endif()
endfunction()

function(quorbell_add_vst3_compatibility plugin)
    target_compile_definitions(${plugin}_VST3 PRIVATE QUORBELL_VST3_COMPATIBILITY_CLASS=1)
endfunction()
