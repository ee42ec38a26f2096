// The module's entry point. JUCE 7's VST 3 wrapper offers no way to add a class to its factory,
// so it is compiled here with its own entry point renamed, and the GetPluginFactory this module
// exports wraps the framework's factory in one that also lists the compatibility class.

#define GetPluginFactory frameworkPluginFactory
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#undef GetPluginFactory

#include "CompatibilityFactory.h"

namespace
{
// The answer is the processor's, as for the framework's own classes, so a temporary processor is
// made to give it. JUCE 7's client extensions have no way to name older classes: a processor
// replaces none, and the list is empty.
std::string compatibilityJson()
{
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
#if JUCE_LINUX || JUCE_BSD
    const juce::SharedResourcePointer<juce::MessageThread> messageThread;
#endif
    const auto processor = juce::createPluginFilterOfType(juce::AudioProcessor::wrapperType_VST3);
    juce::ignoreUnused(processor);
    return juce::JSON::toString(juce::var(juce::Array<juce::var>()), true).toStdString();
}

Steinberg::PClassInfo2 compatibilityClassInfo()
{
    const Steinberg::TUID cid =
        INLINE_UID(0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    return Steinberg::PClassInfo2(
        cid, Steinberg::PClassInfo::kManyInstances, kPluginCompatibilityClass, JucePlugin_Name, 0,
        "", JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
}

} // namespace

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return quorbell::vst3::CompatibilityFactory::get(frameworkPluginFactory,
                                                     compatibilityClassInfo(), compatibilityJson);
}
