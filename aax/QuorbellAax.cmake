# Our own AAX layer and quorbell_add_aax_plugin(<shared-code target>).
#
# No AAX host runs on Linux and the AAX SDK cannot be installed here, so the AAX libraries are
# described and driven through the small interface in aax/AaxInterface.h instead.
include_guard(GLOBAL)

set(QUORBELL_AAX_DIR "$ENV{HOME}/.aax" CACHE PATH "Where the install step puts the AAX bundles")

# The plug-in side of the layer, the same for every plug-in: registration, instances, their
# parameters and their window.
add_library(quorbell_aax STATIC
    "${CMAKE_CURRENT_LIST_DIR}/StemFormats.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EffectModule.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EffectInstance.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/HostParameters.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/EditorView.cpp")
target_include_directories(quorbell_aax PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(quorbell_aax
    PUBLIC quorbell_juce
    PRIVATE juce::juce_recommended_warning_flags)
set_target_properties(quorbell_aax PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    CXX_VISIBILITY_PRESET hidden)

# The host side: a description that records what a library registers.
add_library(quorbell_aax_host STATIC "${CMAKE_CURRENT_LIST_DIR}/RecordingDescription.cpp")
target_include_directories(quorbell_aax_host PUBLIC "${PROJECT_SOURCE_DIR}")

set(QUORBELL_AAX_ENTRY_POINTS "${CMAKE_CURRENT_LIST_DIR}/EntryPoints.cpp")
# Hidden visibility does not reach everything a library links (binary data, template
# instantiations), so the linker is told the exact list.
set(QUORBELL_AAX_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/EntryPoints.map")

# Adds <target>_AAX: the bundle <target>.aaxplugin/Contents/x86_64-linux/<target>.so, built from
# the plug-in's shared-code target and identified by that target's own build settings. Only the
# seven entry points are exported.
function(quorbell_add_aax_plugin target)
    set(bundle "${CMAKE_BINARY_DIR}/${target}_artefacts/$<CONFIG>/AAX/${target}.aaxplugin")

    add_library(${target}_AAX MODULE "${QUORBELL_AAX_ENTRY_POINTS}")
    target_link_libraries(${target}_AAX PRIVATE
        ${target}
        quorbell_aax
        juce::juce_recommended_warning_flags)
    set_target_properties(${target}_AAX PROPERTIES
        OUTPUT_NAME "${target}"
        PREFIX ""
        SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/x86_64-linux"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        QUORBELL_AAX_BUNDLE "${bundle}")
    target_link_options(${target}_AAX PRIVATE
        "LINKER:--no-undefined"
        "LINKER:--version-script=${QUORBELL_AAX_EXPORTS}")
    set_property(TARGET ${target}_AAX APPEND PROPERTY LINK_DEPENDS "${QUORBELL_AAX_EXPORTS}")

    install(CODE "
        file(REMOVE_RECURSE \"${QUORBELL_AAX_DIR}/${target}.aaxplugin\")
        file(COPY \"$<TARGET_GENEX_EVAL:${target}_AAX,$<TARGET_PROPERTY:${target}_AAX,QUORBELL_AAX_BUNDLE>>\"
             DESTINATION \"${QUORBELL_AAX_DIR}\")
        message(STATUS \"Installed ${QUORBELL_AAX_DIR}/${target}.aaxplugin\")")
endfunction()
