#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

// Running the message loop from a test. A loaded machine only ever delays what the loop delivers
// (input, timers, repaints), so a test waits for what must happen by polling for it with a
// deadline far beyond any delay the load brings, never by sleeping a fixed time and looking once.
namespace quorbell::test
{
inline void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

template <typename Condition>
bool pumpUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pump(5);
    }
    return true;
}
} // namespace quorbell::test
