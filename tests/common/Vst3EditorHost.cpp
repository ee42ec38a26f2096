#include "common/Vst3EditorHost.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

namespace
{
template <typename Interface> Interface* queried(FUnknown& object)
{
    Interface* result = nullptr;
    if (object.queryInterface(Interface::iid, reinterpret_cast<void**>(&result)) != kResultOk)
        return nullptr;
    return result;
}
} // namespace

Vst3EditorHost::Vst3EditorHost(const std::string& bundlePath) : component(bundlePath)
{
    if (!component.error().empty())
    {
        problem = component.error();
        return;
    }

    TUID controllerClass{};
    if (component.component().getControllerClassId(controllerClass) != kResultOk ||
        component.factory().createInstance(controllerClass, Vst::IEditController::iid,
                                           reinterpret_cast<void**>(&controller)) != kResultOk ||
        controller == nullptr || controller->initialize(nullptr) != kResultOk)
    {
        problem = "no edit controller from " + bundlePath;
        return;
    }

    componentConnection = queried<Vst::IConnectionPoint>(component.component());
    controllerConnection = queried<Vst::IConnectionPoint>(*controller);
    if (componentConnection == nullptr || controllerConnection == nullptr ||
        componentConnection->connect(controllerConnection) != kResultOk ||
        controllerConnection->connect(componentConnection) != kResultOk)
    {
        problem = "the component and the controller of " + bundlePath + " do not connect";
        return;
    }

    if (controller->setComponentHandler(&handler) != kResultOk)
    {
        problem = "the controller of " + bundlePath + " refuses its host";
        return;
    }
    loadIntoController(getState());
}

Vst3EditorHost::~Vst3EditorHost()
{
    closeView();
    disconnect();
    if (controller != nullptr)
    {
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }
}

void Vst3EditorHost::disconnect()
{
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    if (componentConnection != nullptr)
        componentConnection->release();
    if (controllerConnection != nullptr)
        controllerConnection->release();
    componentConnection = nullptr;
    controllerConnection = nullptr;
}

const std::string& Vst3EditorHost::error() const
{
    return problem;
}

bool Vst3EditorHost::setState(const std::string& state)
{
    if (!component.setState(state))
        return false;
    loadIntoController(state);
    return true;
}

// The framework's controller hands the call on to the SDK's, which answers that it does not
// implement it, so hosts do not look at the answer.
void Vst3EditorHost::loadIntoController(const std::string& state)
{
    const auto stream =
        owned(new MemoryStream(const_cast<char*>(state.data()), (TSize)state.size()));
    controller->setComponentState(stream);
}

std::string Vst3EditorHost::getState()
{
    return component.getState();
}

bool Vst3EditorHost::openView(std::uintptr_t parent)
{
    if (view != nullptr)
        return true;

    view = controller->createView(Vst::ViewType::kEditor);
    if (view == nullptr)
        return false;

    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue ||
        view->setFrame(&frame) != kResultOk ||
        view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) !=
            kResultTrue)
    {
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        return false;
    }
    return true;
}

void Vst3EditorHost::closeView()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
}
} // namespace quorbell::test
