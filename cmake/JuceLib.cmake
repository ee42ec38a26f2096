# JUCE's modules are compiled once, into one static library that every plug-in, test, benchmark
# and tool links. JUCE's own CMake adds module sources to each consumer, which would rebuild the
# whole framework per target; linking the modules PRIVATE here and re-exporting their usage
# requirements keeps one copy of the object code.

find_package(JUCE CONFIG REQUIRED)

set(QUORBELL_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    # Tests host the built bundles through JUCE's own VST 3 client; the plug-in wrappers then
    # take the SDK's sources from here and include only its headers themselves.
    JUCE_PLUGINHOST_VST3=1)

add_library(quorbell_juce STATIC)

target_link_libraries(quorbell_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE decodes images with the system's libpng and libjpeg; they must follow
        # the framework's objects on every link line.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

target_compile_definitions(quorbell_juce PUBLIC ${QUORBELL_JUCE_DEFINITIONS})

target_include_directories(quorbell_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:quorbell_juce,INCLUDE_DIRECTORIES>)

target_compile_definitions(quorbell_juce INTERFACE
    $<TARGET_PROPERTY:quorbell_juce,COMPILE_DEFINITIONS>)

set_target_properties(quorbell_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden)
