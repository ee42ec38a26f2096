/*
 * Makes the edit controller a host pairs with a component. It reads the component's controller
 * class, creates that class from the same factory, initialises it and connects the two connection
 * points both ways. Made holds the IPtr members, so its destructor can disconnect both sides and
 * terminate the controller before those pointers release it. Every failure stops the set-up and
 * leaves a message in error.
 */
#include "common/Vst3Controller.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

struct Vst3Controller::Made
{
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentConnection;
    IPtr<Vst::IConnectionPoint> controllerConnection;
    std::string error;

    Made(IPluginFactory& factory, Vst::IComponent& component)
    {
        TUID controllerClass{};
        Vst::IEditController* madeController = nullptr;
        if (component.getControllerClassId(controllerClass) != kResultOk ||
            factory.createInstance(controllerClass, Vst::IEditController::iid,
                                   reinterpret_cast<void**>(&madeController)) != kResultOk ||
            madeController == nullptr)
        {
            error = "no edit controller";
            return;
        }
        // owned adopts the reference createInstance handed out, so the IPtr releases the
        // controller when Made is destroyed, after terminate has run.
        controller = owned(madeController);
        if (controller->initialize(nullptr) != kResultOk)
        {
            error = "the edit controller did not initialise";
            return;
        }

        // FUnknownPtr queries each object for IConnectionPoint; a null result means that side has
        // none, and the pair is reported as not connecting.
        componentConnection = FUnknownPtr<Vst::IConnectionPoint>(&component);
        controllerConnection = FUnknownPtr<Vst::IConnectionPoint>(controller);
        if (componentConnection == nullptr || controllerConnection == nullptr ||
            componentConnection->connect(controllerConnection) != kResultOk ||
            controllerConnection->connect(componentConnection) != kResultOk)
            error = "the component and the controller do not connect";
    }

    ~Made()
    {
        // Both sides are disconnected whenever both points were found, even if connect failed on
        // one of them.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect(controllerConnection);
            controllerConnection->disconnect(componentConnection);
        }
        if (controller != nullptr)
            controller->terminate();
    }
};

Vst3Controller::Vst3Controller(IPluginFactory& factory, Vst::IComponent& component)
    : made(std::make_unique<Made>(factory, component))
{
}

Vst3Controller::~Vst3Controller() = default;

const std::string& Vst3Controller::error() const
{
    return made->error;
}

Vst::IEditController& Vst3Controller::controller()
{
    return *made->controller;
}
} // namespace quorbell::test
