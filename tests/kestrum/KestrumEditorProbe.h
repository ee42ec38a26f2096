#pragma once

// Test-side access to the editor's controls, and helpers the window tests share.
#include "kestrum/KestrumAudioProcessorEditor.h"

#include <cmath>
#include <limits>

struct KestrumEditorProbe
{
    static CursorHidingSlider& input(KestrumAudioProcessorEditor& e) { return e.inputSlider; }
    static CursorHidingSlider& output(KestrumAudioProcessorEditor& e) { return e.outputSlider; }
    static GainReductionMeterComponent& meter(KestrumAudioProcessorEditor& e)
    {
        return e.gainReductionMeter;
    }
};

namespace kestrum::test
{
inline juce::MouseEvent mouseEventFor(juce::Component& component, juce::ModifierKeys mods,
                                      juce::Point<float> position = {10.0f, 10.0f})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, position, now, 1, false);
}

inline void setParameterDb(KestrumAudioProcessor& processor, const juce::String& id, float decibels)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(decibels));
}

inline float parameterDb(KestrumAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue(id)->load();
}

inline void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Pumps the message loop until `done` holds, for at most `timeoutMs`; false if it never did.
// Waits on timers this way rather than for a fixed time, which a loaded machine can overrun.
template <typename Predicate> bool pumpUntil(Predicate&& done, int timeoutMs = 1000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages(5);
    }
    return true;
}

// Direction, in degrees clockwise from 12 o'clock, in which a knob picture's dark pointer line
// runs from the given centre: the ray whose pixels between radius 20 and 48 are darkest.
inline float pointerDegrees(const juce::Image& image, juce::Point<float> centre)
{
    auto darkest = 0.0f;
    auto darkestSum = std::numeric_limits<float>::max();
    for (auto degrees = 0.0f; degrees < 360.0f; degrees += 0.25f)
    {
        const auto radians = juce::degreesToRadians(degrees);
        auto sum = 0.0f;
        for (auto r = 20.0f; r <= 48.0f; r += 1.0f)
        {
            const auto x = (int)std::floor(centre.x + r * std::sin(radians));
            const auto y = (int)std::floor(centre.y - r * std::cos(radians));
            sum += image.getPixelAt(x, y).getPerceivedBrightness();
        }
        if (sum < darkestSum)
        {
            darkestSum = sum;
            darkest = degrees;
        }
    }
    return darkest;
}

inline float angularDistance(float a, float b)
{
    const auto d = std::fmod(std::abs(a - b), 360.0f);
    return juce::jmin(d, 360.0f - d);
}
} // namespace kestrum::test
