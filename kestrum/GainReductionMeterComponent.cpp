/*
 * Draws the limiter's gain-reduction meter and clears it on a left click. The editor writes level,
 * peakHold and peakHoldMs and asks for repaints; paint lays a dark gradient with tick marks at
 * each tenth and twentieth of the height, then the smoothed level as a bar and the held peak as a
 * line, both placed by scalePosition.
 */
#include "kestrum/GainReductionMeterComponent.h"

namespace
{
// Fraction of the height, from the bottom, at which a gain reduction of x dB is drawn. Values
// below 1 dB are spread half as much again, so small amounts of limiting stay visible.
float scalePosition(float x)
{
    // For example, 0.5 dB gives 0.5 * 1.5 * 1.5 / 10 = 0.1125 of the height and 4 dB gives 0.6;
    // anything from about 6.67 dB up reaches the top.
    return juce::jlimit(0.0f, 1.0f, ((x < 1.0f ? x * 1.5f : x) * 1.5f) / 10.0f);
}
} // namespace

GainReductionMeterComponent::GainReductionMeterComponent()
{
    // The cached image is only redrawn when repaint() is called on the meter, as mouseDown and the
    // editor's timer do.
    setBufferedToImage(true);
    setPaintingIsUnclipped(true);
}

void GainReductionMeterComponent::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;

    level = 0.0f;
    peakHold = 0.0f;
    // With no hold time left, the editor's next tick treats any new reading as a fresh peak.
    peakHoldMs = 0.0f;
    repaint();
    setAlpha(0.7f);

    // The host may close the window before the restore runs.
    juce::Component::SafePointer<GainReductionMeterComponent> meter(this);
    juce::Timer::callAfterDelay(100,
                                [meter]
                                {
                                    if (meter != nullptr)
                                        meter->setAlpha(1.0f);
                                });
}

void GainReductionMeterComponent::paint(juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = (float)w;
    const auto hf = (float)h;

    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.9f), 0.0f, 0.0f,
                                           juce::Colour(0xff555555).withAlpha(0.3f), 0.0f, hf,
                                           false));
    g.fillRect(0, 0, w, h);

    g.setColour(juce::Colours::white.withAlpha(0.4f));
    for (float i = 1.0f; i <= 10.0f; i += 1.0f)
        g.drawHorizontalLine(juce::roundToInt(hf * (1.0f - i / 10.0f)), 0.0f, wf * 0.5f);

    g.setColour(juce::Colours::white.withAlpha(0.2f));
    for (float i = 0.5f; i <= 10.0f; i += 0.5f)
        g.drawHorizontalLine(juce::roundToInt(hf * (1.0f - i / 10.0f)), 0.0f, wf * 0.3f);

    // Readings of 0.01 dB or less draw no bar at all.
    if (level > 0.01f)
    {
        const auto barHeight = juce::roundToInt(scalePosition(level) * hf);
        // Below 0.5 dB the bar takes lighter colours, and below 0.3 dB it is also washed with
        // white.
        const auto small = level < 0.5f;
        const auto bottomColour = small ? juce::Colour(0xff96c8ff) : juce::Colour(0xff6495ed);
        const auto topColour = small ? juce::Colour(0xff64ff96) : juce::Colour(0xff32cd32);
        const juce::Rectangle<int> bar(0, h - barHeight, w, juce::jmax(barHeight, 0));

        g.setGradientFill(juce::ColourGradient(bottomColour, 0.0f, hf, topColour, 0.0f,
                                               (float)(h - barHeight), false));
        g.fillRect(bar);

        if (level < 0.3f)
        {
            g.setColour(juce::Colours::white.withAlpha(0.3f));
            g.fillRect(bar);
        }
    }

    if (peakHold > 0.01f)
    {
        // y is counted from the top, so the fraction from scalePosition is flipped.
        const auto y = juce::roundToInt((1.0f - scalePosition(peakHold)) * hf);
        g.setColour(juce::Colours::white);
        g.drawHorizontalLine(y, 0.0f, wf);
        g.setColour(juce::Colours::yellow.withAlpha(0.9f));
        g.drawHorizontalLine(y + 1, 0.0f, wf);

        // Small peaks get an extra cyan line above and below so they stay visible.
        if (peakHold < 0.5f)
        {
            g.setColour(juce::Colours::cyan.withAlpha(0.7f));
            g.drawHorizontalLine(y - 1, 0.0f, wf);
            g.drawHorizontalLine(y + 2, 0.0f, wf);
        }
    }

    g.setColour(juce::Colours::lightgrey.withAlpha(0.8f));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, wf, hf), 1.0f);
}
