#pragma once

#include "common/Vst3Component.h"
#include "common/Vst3ComponentHandler.h"
#include "common/Vst3Controller.h"
#include "common/Vst3RunLoopFrame.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quorbell::test
{
// A VST 3 plug-in run as a Linux host runs it with its window: the audio component and the edit
// controller made from the module's factory and initialised, joined through their connection
// points, the controller given the host's component handler, and the editor view attached to a
// host X window with a frame that is the host's run loop. Everything runs on the thread that
// makes the host, which plays the host's user-interface thread.
class Vst3EditorHost
{
public:
    explicit Vst3EditorHost(const std::string& bundlePath);
    ~Vst3EditorHost();

    Vst3EditorHost(const Vst3EditorHost&) = delete;
    Vst3EditorHost& operator=(const Vst3EditorHost&) = delete;

    // Empty when the component and controller are ready, otherwise what went wrong.
    const std::string& error() const;

    // A project's state loaded as a host loads it: into the component, then the controller.
    bool setState(const std::string& state);
    std::string getState();

    // Opens the editor view inside the X window `parent`; false if the plug-in refuses it.
    bool openView(std::uintptr_t parent);
    void closeView();

    Vst3RunLoopFrame& runLoop() { return frame; }
    const Vst3ComponentHandler& componentHandler() const { return handler; }

private:
    // The controller learns the component's state from the host, never from the component.
    void loadIntoController(const std::string& state);

    Vst3RunLoopFrame frame;
    Vst3ComponentHandler handler;
    Vst3Component component;
    std::unique_ptr<Vst3Controller> controller;
    Steinberg::IPlugView* view = nullptr;
    std::string problem;
};
} // namespace quorbell::test
