/*
 * Loads a VST 3 module and makes its factory's first class as an audio component, initialised with
 * no host context. State bytes go in and out of that component through memory streams. A Loaded
 * object holds the module and the component together, so its destructor terminates and releases
 * the component before the module member is destroyed. A failure at any step leaves a message in
 * error, and the accessors are then not to be used.
 */
#include "common/Vst3Component.h"

#include "common/Vst3Module.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

struct Vst3Component::Loaded
{
    Vst3Module module;
    Vst::IComponent* component = nullptr;
    std::string error;

    explicit Loaded(const std::string& bundlePath) : module(juce::File(bundlePath))
    {
        PClassInfo info;
        // The checks run in order and stop at the first failure; a component that was created but
        // fails initialize stays set, so the destructor still terminates and releases it.
        if (!module.entered || module.factory == nullptr ||
            module.factory->getClassInfo(0, &info) != kResultOk ||
            module.factory->createInstance(info.cid, Vst::IComponent::iid,
                                           reinterpret_cast<void**>(&component)) != kResultOk ||
            component == nullptr || component->initialize(nullptr) != kResultOk)
            error = "no audio component from " + bundlePath;
    }

    ~Loaded()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
};

Vst3Component::Vst3Component(const std::string& bundlePath)
    : loaded(std::make_unique<Loaded>(bundlePath))
{
}

Vst3Component::~Vst3Component() = default;

const std::string& Vst3Component::error() const
{
    return loaded->error;
}

bool Vst3Component::setState(const std::string& state)
{
    // owned takes over the new stream's first reference, so the stream is released when the
    // pointer leaves scope.
    const auto stream =
        owned(new MemoryStream(const_cast<char*>(state.data()), (TSize)state.size()));
    return setState(*stream);
}

bool Vst3Component::setState(IBStream& state)
{
    return loaded->component->setState(&state) == kResultOk;
}

IPluginFactory& Vst3Component::factory()
{
    return *loaded->module.factory;
}

Vst::IComponent& Vst3Component::component()
{
    return *loaded->component;
}

std::string Vst3Component::getState()
{
    const auto stream = owned(new MemoryStream());
    // A refused save gives an empty string, which cannot be told apart from an empty saved state.
    if (loaded->component->getState(stream) != kResultOk)
        return {};
    return {stream->getData(), (size_t)stream->getSize()};
}
} // namespace quorbell::test
