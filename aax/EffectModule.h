#pragma once

#include "aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorbell::aax
{
// How the library presents itself, taken from the plug-in's build settings.
struct Identity
{
    const char* effectIdentifier;
    const char* manufacturerName;
    const char* packageDescription;
    const char* name;
    std::uint32_t packageVersion;
    std::uint32_t categoryBits;
    std::uint32_t manufacturerId;
    std::uint32_t productId;
};

using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

// Everything behind the library's entry points: the framework's lifetime between start-up and
// shut-down, registration, and the factory of instances of the one effect.
class EffectModule final : public InstanceFactory
{
public:
    EffectModule(const Identity& identityToUse, ProcessorFactory processorFactory);
    ~EffectModule();

    Result startup();
    Result shutdown();

    // The package: effect identifier, manufacturer, package names and version.
    Result registerPlugin(EffectDescription* description) const;

    // The effect itself, read from a temporary processor that is never prepared: its names,
    // category, MIDI nodes, meters and one component per accepted pair of main layouts.
    Result registerComponent(EffectDescription* description) const;

    Result getClassFactory(const char* effectIdentifier, InstanceFactory** factory);
    Result canUnloadNow() const;

    Instance* create() override;

private:
    bool isStarted() const;

    Identity identity;
    ProcessorFactory makeProcessor;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::atomic<int> liveInstances{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectModule)
};
} // namespace quorbell::aax
