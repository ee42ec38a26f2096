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
    while (runOnce(std::chrono::milliseconds(0)))
        if (Clock::now() >= end)
            return false;
    return true;
}

bool Vst3RunLoopFrame::runOnce(std::chrono::milliseconds wait)
{
    auto handled = fireDueTimers();

    const auto now = Clock::now();
    for (const auto& timer : timers)
        wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::max(timer.due - now, Clock::duration::zero())));

    std::vector<pollfd> descriptors;
    for (const auto& watch : watches)
        descriptors.push_back({watch.fd, POLLIN, 0});
    if (poll(descriptors.data(), descriptors.size(), static_cast<int>(wait.count())) <= 0)
        return handled;

    // A handler may register and unregister descriptors while it runs, so each one is looked up
    // again before it is called.
    const auto ready = watches;
    for (size_t i = 0; i < descriptors.size(); ++i)
        if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isWatched(ready[i]))
        {
            ready[i].handler->onFDIsSet(ready[i].fd);
            handled = true;
        }
    return handled;
}

bool Vst3RunLoopFrame::fireDueTimers()
{
    auto fired = false;
    const auto due = timers;
    for (const auto& timer : due)
        if (timer.due <= Clock::now() && isRegistered(timer.handler))
        {
            for (auto& registered : timers)
                if (registered.handler == timer.handler)
                    registered.due = Clock::now() + registered.interval;
            timer.handler->onTimer();
            fired = true;
        }
    return fired;
}

bool Vst3RunLoopFrame::isWatched(const Watch& watch) const
{
    return std::any_of(watches.begin(), watches.end(),
                       [&watch](const Watch& w)
                       { return w.handler == watch.handler && w.fd == watch.fd; });
}

bool Vst3RunLoopFrame::isRegistered(const Linux::ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [handler](const Timer& t) { return t.handler == handler; });
}

tresult PLUGIN_API Vst3RunLoopFrame::queryInterface(const TUID iid, void** obj)
{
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
    watches.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    watches.erase(std::remove_if(watches.begin(), watches.end(),
                                 [handler](const Watch& w) { return w.handler == handler; }),
                  watches.end());
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::registerTimer(Linux::ITimerHandler* handler,
                                                   Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    const std::chrono::milliseconds interval(milliseconds);
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API Vst3RunLoopFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [handler](const Timer& t) { return t.handler == handler; }),
                 timers.end());
    return kResultOk;
}
} // namespace quorbell::test
