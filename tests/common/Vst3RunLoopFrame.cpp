/*
 * Runs the frame's loop by polling every registered descriptor for input and calling back the
 * handlers whose descriptors became ready, one turn at a time; runUntil and runUntilIdle repeat
 * those turns against a steady-clock deadline. Each turn rebuilds its poll set from the
 * registration list, and a handler is called only if its pair is still registered when its turn
 * comes. Timers are refused with kNotImplemented.
 */
#include "common/Vst3RunLoopFrame.h"

#include <algorithm>

#include <poll.h>

namespace quorbell::test
{
using namespace Steinberg;

bool Vst3RunLoopFrame::runUntil(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    // The condition is checked before the clock, so a condition that already holds gives true even
    // with a zero timeout.
    while (!condition())
    {
        if (Clock::now() >= end)
            return false;
        runOnce(std::chrono::milliseconds(5));
    }
    return true;
}

bool Vst3RunLoopFrame::runUntilIdle(std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    // Turns that do not wait handle only what is already ready; the loop ends at the first turn
    // that handled nothing, and false means descriptors were still busy at the deadline.
    while (runOnce(std::chrono::milliseconds(0)))
        if (Clock::now() >= end)
            return false;
    return true;
}

bool Vst3RunLoopFrame::runOnce(std::chrono::milliseconds wait)
{
    std::vector<pollfd> descriptors;
    for (const auto& watch : watches)
        descriptors.push_back({watch.fd, POLLIN, 0});
    // A failing poll is treated like nothing ready, and with nothing registered the turn just
    // sleeps for `wait`.
    if (poll(descriptors.data(), descriptors.size(), static_cast<int>(wait.count())) <= 0)
        return false;

    // A handler may register and unregister descriptors while it runs, so each one is looked up
    // again before it is called.
    const auto ready = watches;
    auto handled = false;
    // ready[i] matches descriptors[i] because both come from the same list, in the same order,
    // before any handler ran; hangups and errors count as ready too.
    for (size_t i = 0; i < descriptors.size(); ++i)
        if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isWatched(ready[i]))
        {
            ready[i].handler->onFDIsSet(ready[i].fd);
            handled = true;
        }
    return handled;
}

bool Vst3RunLoopFrame::isWatched(const Watch& watch) const
{
    return std::any_of(watches.begin(), watches.end(),
                       [&watch](const Watch& w)
                       { return w.handler == watch.handler && w.fd == watch.fd; });
}

tresult PLUGIN_API Vst3RunLoopFrame::queryInterface(const TUID iid, void** obj)
{
    // One object answers for both interfaces, so a plug-in reaches the run loop by querying the
    // frame it was given.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
        *obj = static_cast<IPlugFrame*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        *obj = static_cast<Linux::IRunLoop*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    // The host's window keeps its size: the view is simply told the size it asked for.
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    return view->onSize(newSize);
}

tresult PLUGIN_API Vst3RunLoopFrame::registerEventHandler(Linux::IEventHandler* handler,
                                                          Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // Pairs are not de-duplicated: a pair registered twice is called twice in a turn.
    watches.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    // Drops every descriptor this handler registered.
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [handler](const Watch& w) { return w.handler == handler; }),
                  watches.end());
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::registerTimer(Linux::ITimerHandler*, Linux::TimerInterval)
{
    return kNotImplemented;
}

tresult PLUGIN_API Vst3RunLoopFrame::unregisterTimer(Linux::ITimerHandler*)
{
    return kNotImplemented;
}
} // namespace quorbell::test
