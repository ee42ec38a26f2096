#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <vector>

namespace quorbell::test
{
// The frame a Linux host gives a plug-in's view, which is also the host's run loop: the plug-in
// registers the file descriptors it wants watched, and the host calls it back on its
// user-interface thread (here the test's, while it runs the loop). A plug-in built with JUCE then
// makes that thread its message thread: its input, timers and posted messages all arrive through
// the descriptors it registers here. JUCE asks the loop for no timers of its own, so this one
// offers none.
class Vst3RunLoopFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    Vst3RunLoopFrame() = default;

    Vst3RunLoopFrame(const Vst3RunLoopFrame&) = delete;
    Vst3RunLoopFrame& operator=(const Vst3RunLoopFrame&) = delete;

    // Handles ready descriptors until the condition holds; false if it still does
    // not after the timeout.
    bool runUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Handles ready descriptors until none has anything left to read: everything the plug-in was
    // sent, or posted to itself, before the call has been handled. False if that never happens
    // within the timeout.
    bool runUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // The test owns the frame and outlives every view that holds it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Watch
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    // One turn of the loop, waiting at most `wait` for something to become ready; whether
    // anything was handled.
    bool runOnce(std::chrono::milliseconds wait);
    bool isWatched(const Watch& watch) const;

    std::vector<Watch> watches;
};
} // namespace quorbell::test
