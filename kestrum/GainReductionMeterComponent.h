#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Vertical bar meter of the limiter's gain reduction: a bar for the smoothed value and a line
// for the held peak, over a translucent scale. The editor feeds the three values; a left click
// clears them and dims the meter for 100 ms as an acknowledgement.
class GainReductionMeterComponent final : public juce::Component
{
public:
    GainReductionMeterComponent();
    ~GainReductionMeterComponent() override = default;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    float level = 0.0f;      // smoothed gain reduction, dB
    float peakHold = 0.0f;   // held peak of the gain reduction, dB
    float peakHoldMs = 0.0f; // how long the peak is still held before it falls

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GainReductionMeterComponent)
};
