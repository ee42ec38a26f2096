#pragma once

#include <memory>
#include <string>

namespace Steinberg
{
class IPluginFactory;
namespace Vst
{
class IComponent;
class IEditController;
} // namespace Vst
} // namespace Steinberg

namespace quorbell::test
{
// The edit controller a host makes beside an audio component: created from the module's factory
// for the component's controller class, initialised, and joined to the component through both
// connection points. At the end it is disconnected and terminated, before the component goes.
class Vst3Controller
{
public:
    Vst3Controller(Steinberg::IPluginFactory& factory, Steinberg::Vst::IComponent& component);
    ~Vst3Controller();

    Vst3Controller(const Vst3Controller&) = delete;
    Vst3Controller& operator=(const Vst3Controller&) = delete;

    // Empty when the controller is ready and connected, otherwise what went wrong.
    const std::string& error() const;

    // Valid when error() is empty, for as long as this object lives.
    Steinberg::Vst::IEditController& controller();

private:
    struct Made;
    std::unique_ptr<Made> made;
};
} // namespace quorbell::test
