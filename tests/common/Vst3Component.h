#pragma once

#include <memory>
#include <string>

namespace Steinberg
{
class IBStream;
class IPluginFactory;
namespace Vst
{
class IComponent;
}
} // namespace Steinberg

namespace quorbell::test
{
// A VST 3 module loaded as a host loads it (Vst3Module) and its audio
// component made through the module's factory and initialised, for the state calls a host makes:
// the bytes go in and out through IComponent::setState and getState.
class Vst3Component
{
public:
    // `bundlePath` is the .vst3 bundle; the component's class is the factory's first.
    explicit Vst3Component(const std::string& bundlePath);
    ~Vst3Component();

    Vst3Component(const Vst3Component&) = delete;
    Vst3Component& operator=(const Vst3Component&) = delete;

    // Empty when the module and its component are ready, otherwise what went wrong.
    const std::string& error() const;

    // IComponent::setState with a stream holding `state`; true when it reports success.
    bool setState(const std::string& state);
    bool setState(Steinberg::IBStream& state);
    std::string getState();

    // For a host that goes on to make the controller and open the view; valid when error() is
    // empty, for as long as this object lives.
    Steinberg::IPluginFactory& factory();
    Steinberg::Vst::IComponent& component();

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded;
};
} // namespace quorbell::test
