#include "KestrumEditorProbe.h"
#include "XDriver.h"

#include <gtest/gtest.h>

namespace
{
using kestrum::test::parameterDb;
using kestrum::test::pumpMessages;
using kestrum::test::pumpUntil;
using kestrum::test::setParameterDb;
namespace x = kestrum::test::x;

// The editor in a real window on the Xvfb screen, driven with real X pointer and key events.
struct KestrumWindowTest : ::testing::Test
{
    KestrumAudioProcessor processor;
    std::unique_ptr<KestrumAudioProcessorEditor> editor =
        std::make_unique<KestrumAudioProcessorEditor>(processor);

    void SetUp() override
    {
        x::moveTo({1100, 900});
        editor->setTopLeftPosition(100, 100);
        editor->addToDesktop(0);
        editor->setVisible(true);
        ASSERT_TRUE(
            pumpUntil([this] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        pumpMessages(200);
    }

    void TearDown() override
    {
        editor.reset();
        x::moveTo({1100, 900});
        pumpMessages(50);

        // A release that reaches the server after its window is gone (a test that closes the
        // window while a button is held, or right after a click on a loaded machine) never
        // reaches JUCE: forget the buttons, so that the next window's first press starts from a
        // released state rather than continuing a stale one.
        juce::ModifierKeys::currentModifiers =
            juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    }

    void moveTo(int localX, int localY)
    {
        x::moveTo(editor->localPointToGlobal(juce::Point<int>(localX, localY)));
        pumpMessages(50);
    }

    void click(int button = 1)
    {
        x::press(button);
        pumpMessages(10);
        x::release(button);
    }

    GainReductionMeterComponent& meter() { return KestrumEditorProbe::meter(*editor); }
};
} // namespace

TEST_F(KestrumWindowTest, PressingAKnobWithAnyButtonHidesTheCursorUntilRelease)
{
    auto* knob = static_cast<juce::Component*>(&KestrumEditorProbe::input(*editor));

    for (const auto button : {1, 2, 3})
    {
        moveTo(235, 305);
        EXPECT_FALSE(x::cursorIsHidden()) << "button " << button;

        x::press(button);
        EXPECT_TRUE(pumpUntil([&] { return cursorHiddenComponents.count(knob) == 1; }));
        EXPECT_TRUE(x::cursorIsHidden()) << "button " << button;

        moveTo(240, 280); // a drag step: the framework re-evaluates the cursor
        EXPECT_TRUE(x::cursorIsHidden()) << "button " << button;

        x::release(button);
        EXPECT_TRUE(pumpUntil([] { return cursorHiddenComponents.empty(); }));
        pumpMessages(50);
        EXPECT_FALSE(x::cursorIsHidden()) << "button " << button;
    }
}

TEST_F(KestrumWindowTest, DestroyedWhilePressedLeavesNoEntryBehind)
{
    moveTo(585, 305);
    x::press(1);
    ASSERT_TRUE(pumpUntil([] { return cursorHiddenComponents.size() == 1; }));

    editor.reset();
    EXPECT_TRUE(cursorHiddenComponents.empty());
    x::release(1);
    pumpMessages(50);
}

TEST_F(KestrumWindowTest, LeftClickOnTheMeterClearsAndDimsItForAHundredMilliseconds)
{
    processor.gainReductionDb.store(4.0f, std::memory_order_relaxed);
    ASSERT_TRUE(pumpUntil([this] { return meter().peakHold == 4.0f; }));
    processor.gainReductionDb.store(0.0f, std::memory_order_relaxed);

    moveTo(400, 245);
    click(3);
    pumpMessages(50);
    EXPECT_EQ(meter().peakHold, 4.0f); // right clicks are ignored
    EXPECT_EQ(meter().getAlpha(), 1.0f);

    click(1);
    ASSERT_TRUE(pumpUntil([this] { return meter().peakHold == 0.0f; }));
    EXPECT_EQ(meter().level, 0.0f);
    EXPECT_NEAR(meter().getAlpha(), 0.7f, 0.005f);

    EXPECT_TRUE(pumpUntil([this] { return meter().getAlpha() == 1.0f; }, 400));
}

TEST_F(KestrumWindowTest, ClosingTheWindowRightAfterAClickOnTheMeterIsSafe)
{
    moveTo(400, 245);
    click(1);
    ASSERT_TRUE(pumpUntil([this] { return meter().getAlpha() < 1.0f; }));

    editor.reset();
    pumpMessages(250);

    // A new window over the same processor starts with an empty, opaque meter.
    editor = std::make_unique<KestrumAudioProcessorEditor>(processor);
    EXPECT_EQ(meter().getAlpha(), 1.0f);
    EXPECT_EQ(meter().peakHold, 0.0f);
}

TEST_F(KestrumWindowTest, DoubleClickReturnsAKnobToZeroDecibels)
{
    setParameterDb(processor, "inputGain", 12.0f);
    pumpMessages(50);

    moveTo(235, 305);
    click(1);
    pumpMessages(30);
    click(1);
    EXPECT_TRUE(pumpUntil([this] { return parameterDb(processor, "inputGain") == 0.0f; }));
}

TEST_F(KestrumWindowTest, TypingIntoAKnobsTextBoxSetsTheParameter)
{
    moveTo(235, 204); // the input knob's value box
    click(1);
    pumpMessages(100);

    x::type("6.5\n");
    EXPECT_TRUE(
        pumpUntil([this] { return std::abs(parameterDb(processor, "inputGain") - 6.5f) < 1e-4f; }));

    moveTo(585, 204);
    click(1);
    pumpMessages(100);
    x::type("-12\n");
    EXPECT_TRUE(pumpUntil(
        [this] { return std::abs(parameterDb(processor, "outputGain") + 12.0f) < 1e-4f; }));
}
