/*
 * Shows the Sorvane editor on a live X display, drags each knob with synthetic pointer events, and
 * follows the processor's gain while the drag is in progress. It then checks three things: the
 * slider reached its maximum, the gain equals that maximum in dB, and the matching label shows it.
 */
#include "common/MessagePump.h"
#include "common/XDriver.h"
#include "sorvane/SorvaneAudioProcessor.h"
#include "sorvane/SorvaneAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace x = quorbell::test::x;
using quorbell::test::pump;
using quorbell::test::pumpUntil;
} // namespace

TEST(SorvaneEditorWindow, DraggingAKnob300PixelsRightTakesItsGainToTheMaximum)
{
    ASSERT_TRUE(x::isAvailable());

    struct Case
    {
        int knob;
        double maximum;
        float maximumGain;
    };
    // maximumGain is 10^(maximum / 20), e.g. 10^(24 / 20) ≈ 15.848933 for the input knob.
    for (const auto& c : {Case{0, 24.0, 15.848933f}, Case{1, 12.0, 3.981072f}})
    {
        SCOPED_TRACE(c.knob == 0 ? "input" : "output");
        SorvaneAudioProcessor processor;
        processor.outputGain.store(0.25118864f); // both knobs start at their minimum
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        editor->setTopLeftPosition(40, 200);
        editor->addToDesktop(0);
        editor->setVisible(true);
        // Synthetic input is only sent once the window is mapped on the X server; the extra pump
        // lets the first paint settle.
        ASSERT_TRUE(pumpUntil([&] { return editor->isShowing() && x::isViewable(*editor); }));
        pump(200);

        auto& slider = dynamic_cast<juce::Slider&>(*editor->getChildComponent(c.knob));
        // Labels sit two child indices after their knobs, so knob 0 pairs with child 2.
        auto& label = dynamic_cast<juce::Label&>(*editor->getChildComponent(2 + c.knob));
        ASSERT_EQ(slider.getValue(), slider.getMinimum());

        const auto start = slider.localPointToGlobal(slider.getLocalBounds().getCentre());
        x::moveTo(start);
        pump(50);
        x::press(1);
        pump(50);

        float lastGain = c.knob == 0 ? processor.inputGain.load() : processor.outputGain.load();
        int gainRises = 0;
        // Thirty 10-pixel steps. gainRises counts the steps after which the stored gain grew, so
        // at least 25 of 30 must each move the gain.
        for (int dx = 10; dx <= 300; dx += 10)
        {
            x::moveTo({start.x + dx, start.y});
            pump(30);
            const float gain =
                c.knob == 0 ? processor.inputGain.load() : processor.outputGain.load();
            gainRises += gain > lastGain ? 1 : 0;
            lastGain = gain;
        }
        x::release(1);
        pump(100);

        EXPECT_EQ(slider.getValue(), c.maximum);
        EXPECT_NEAR(c.knob == 0 ? processor.inputGain.load() : processor.outputGain.load(),
                    c.maximumGain, 1e-5f);
        // juce::String(24.0, 1) gives "24.0", so the label must read "24.0 dB".
        EXPECT_EQ(label.getText(), juce::String(c.maximum, 1) + " dB");
        EXPECT_GE(gainRises, 25) << "the gain follows the drag, not only its end";

        editor->removeFromDesktop();
    }
}
