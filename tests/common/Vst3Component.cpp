#include "common/Vst3Component.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <dlfcn.h>

namespace quorbell::test
{
using namespace Steinberg;

struct Vst3Component::Loaded
{
    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    std::string error;

    explicit Loaded(const std::string& bundlePath)
    {
        const juce::File bundle(bundlePath);
        const auto library = bundle.getChildFile("Contents/x86_64-linux")
                                 .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
        handle = dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            error = dlerror();
            return;
        }

        if (auto* entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry")))
            entered = entry(handle);
        if (auto* get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory")))
            factory = get();

        PClassInfo info;
        if (!entered || factory == nullptr || factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, Vst::IComponent::iid,
                                    reinterpret_cast<void**>(&component)) != kResultOk ||
            component == nullptr || component->initialize(nullptr) != kResultOk)
            error = "no audio component from " + library.getFullPathName().toStdString();
    }

    ~Loaded()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto* exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose(handle);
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
    const auto stream =
        owned(new MemoryStream(const_cast<char*>(state.data()), (TSize)state.size()));
    return loaded->component->setState(stream) == kResultOk;
}

std::string Vst3Component::getState()
{
    const auto stream = owned(new MemoryStream());
    if (loaded->component->getState(stream) != kResultOk)
        return {};
    return {stream->getData(), (size_t)stream->getSize()};
}
} // namespace quorbell::test
