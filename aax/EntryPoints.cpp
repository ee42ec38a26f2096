// The exported entry points of one plug-in's AAX library. This file is compiled into each
// library with that plug-in's build settings, which give the identity; everything else is the
// shared layer behind EffectModule.

#include "aax/AaxInterface.h"
#include "aax/EffectModule.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr quorbell::aax::Identity identity{JUCE_STRINGIFY(JucePlugin_AAXIdentifier),
                                           JucePlugin_Manufacturer,
                                           JucePlugin_Desc,
                                           JucePlugin_Name,
                                           JucePlugin_VersionCode,
                                           JucePlugin_AAXCategory,
                                           JucePlugin_AAXManufacturerCode,
                                           JucePlugin_AAXProductId};

// The processor learns which wrapper runs it, as it would under the framework's own wrapper.
std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType =
        juce::AudioProcessor::wrapperType_AAX;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

quorbell::aax::EffectModule& effectModule()
{
    static quorbell::aax::EffectModule module(identity, createProcessor);
    return module;
}
} // namespace

quorbell::aax::Result ACFGetSDKVersion(std::uint64_t* version)
{
    if (version == nullptr)
        return quorbell::aax::Result::invalidArgument;

    *version = quorbell::aax::interfaceVersion;
    return quorbell::aax::Result::success;
}

quorbell::aax::Result ACFStartup()
{
    return effectModule().startup();
}

quorbell::aax::Result ACFRegisterPlugin(quorbell::aax::EffectDescription* description)
{
    return effectModule().registerPlugin(description);
}

quorbell::aax::Result ACFRegisterComponent(quorbell::aax::EffectDescription* description)
{
    return effectModule().registerComponent(description);
}

quorbell::aax::Result ACFGetClassFactory(const char* effectIdentifier,
                                         quorbell::aax::InstanceFactory** factory)
{
    return effectModule().getClassFactory(effectIdentifier, factory);
}

quorbell::aax::Result ACFCanUnloadNow()
{
    return effectModule().canUnloadNow();
}

quorbell::aax::Result ACFShutdown()
{
    return effectModule().shutdown();
}
