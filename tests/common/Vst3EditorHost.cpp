/*
 * Runs a plug-in as a host with an editor would. The component is loaded first, then the
 * controller is made against it, given the handler and brought to the component's current state.
 * The constructor and setState share loadIntoController, so the controller is fed the same bytes
 * the component took. openView attaches the editor with the run-loop frame, and closeView, also
 * called from the destructor, undoes those steps in reverse.
 */
#include "common/Vst3EditorHost.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

Vst3EditorHost::Vst3EditorHost(const std::string& bundlePath) : component(bundlePath)
{
    if (!component.error().empty())
    {
        problem = component.error();
        return;
    }

    controller = std::make_unique<Vst3Controller>(component.factory(), component.component());
    if (!controller->error().empty())
    {
        problem = controller->error() + " in " + bundlePath;
        return;
    }

    if (controller->controller().setComponentHandler(&handler) != kResultOk)
    {
        problem = "the controller of " + bundlePath + " refuses its host";
        return;
    }
    // The controller starts from the component's own saved state, handed over as a host does once
    // both objects exist.
    loadIntoController(getState());
}

Vst3EditorHost::~Vst3EditorHost()
{
    closeView();
    // The handler is cleared only when the controller was made and connected, because controller()
    // is valid only then.
    if (controller != nullptr && controller->error().empty())
        controller->controller().setComponentHandler(nullptr);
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
    controller->controller().setComponentState(stream);
}

std::string Vst3EditorHost::getState()
{
    return component.getState();
}

bool Vst3EditorHost::openView(std::uintptr_t parent)
{
    if (view != nullptr)
        return true;

    view = controller->controller().createView(Vst::ViewType::kEditor);
    if (view == nullptr)
        return false;

    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue ||
        view->setFrame(&frame) != kResultOk ||
        view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) !=
            kResultTrue)
    {
        // On failure the frame is taken back before the view is released, so the view holds no
        // pointer to it.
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
