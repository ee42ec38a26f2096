#include "KestrumEditorProbe.h"
#include "common/MessagePump.h"
#include "common/XDriver.h"

#include <gtest/gtest.h>

namespace
{
using kestrum::test::parameterDb;
using kestrum::test::setParameterDb;
using quorbell::test::pump;
using quorbell::test::pumpUntil;
namespace x = quorbell::test::x;

// What the meter shows right after it has handled a press (listeners hear of a press after the
// component itself), and once a 100 ms delayed call made at the press has run: delayed calls run
// in the order they fall due, so that one runs after the meter's own 100 ms restore, however
// late the loaded machine runs both.
struct MeterWitness : juce::MouseListener
{
    struct Look
    {
        float level = -1.0f, peakHold = -1.0f, alpha = -1.0f;
    };

    explicit MeterWitness(GainReductionMeterComponent& m) : meter(&m)
    {
        meter->addMouseListener(this, false);
    }
    ~MeterWitness() override
    {
        if (meter != nullptr)
            meter->removeMouseListener(this);
    }

    void mouseDown(const juce::MouseEvent&) override
    {
        atPress = {meter->level, meter->peakHold, meter->getAlpha()};
        ++presses;
        juce::Timer::callAfterDelay(100,
                                    [this]
                                    {
                                        if (meter != nullptr)
                                            alphaAfterRestore = meter->getAlpha();
                                        ++restoresSeen;
                                    });
    }

    bool restoreHasRun() const { return restoresSeen == presses; }

    juce::Component::SafePointer<GainReductionMeterComponent> meter;
    int presses = 0, restoresSeen = 0;
    Look atPress;
    float alphaAfterRestore = -1.0f;
};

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
        ASSERT_TRUE(pumpUntil([this] { return x::isViewable(*editor); }));
        pump(200);
    }

    void TearDown() override
    {
        editor.reset();
        x::moveTo({1100, 900});
        pump(50);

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
        pump(50);
    }

    void click(int button = 1)
    {
        x::press(button);
        pump(10);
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
        EXPECT_NE(x::shownCursor(), x::ShownCursor::blank) << "button " << button;

        x::press(button);
        EXPECT_TRUE(pumpUntil([&] { return cursorHiddenComponents.count(knob) == 1; }));
        EXPECT_TRUE(pumpUntil([] { return x::shownCursor() == x::ShownCursor::blank; }))
            << "button " << button;

        moveTo(240, 280); // a drag step: the framework re-evaluates the cursor
        EXPECT_EQ(x::shownCursor(), x::ShownCursor::blank) << "button " << button;

        x::release(button);
        EXPECT_TRUE(pumpUntil([] { return cursorHiddenComponents.empty(); }));
        EXPECT_TRUE(pumpUntil([] { return x::shownCursor() == x::ShownCursor::visible; }))
            << "button " << button;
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
    pump(50);
}

TEST_F(KestrumWindowTest, LeftClickOnTheMeterClearsAndDimsItForAHundredMilliseconds)
{
    processor.gainReductionDb.store(4.0f, std::memory_order_relaxed);
    ASSERT_TRUE(pumpUntil([this] { return meter().peakHold == 4.0f; }));
    processor.gainReductionDb.store(0.0f, std::memory_order_relaxed);
    MeterWitness witness(meter());

    moveTo(400, 245);
    click(3);
    ASSERT_TRUE(pumpUntil([&] { return witness.presses == 1 && witness.restoreHasRun(); }));
    EXPECT_EQ(witness.atPress.peakHold, 4.0f); // right clicks are ignored
    EXPECT_EQ(witness.atPress.alpha, 1.0f);
    EXPECT_EQ(witness.alphaAfterRestore, 1.0f);

    click(1);
    ASSERT_TRUE(pumpUntil([&] { return witness.presses == 2; }));
    EXPECT_EQ(witness.atPress.peakHold, 0.0f);
    EXPECT_EQ(witness.atPress.level, 0.0f);
    EXPECT_NEAR(witness.atPress.alpha, 0.7f, 0.005f);

    ASSERT_TRUE(pumpUntil([&] { return witness.restoreHasRun(); }));
    EXPECT_EQ(witness.alphaAfterRestore, 1.0f);
    EXPECT_EQ(meter().getAlpha(), 1.0f);
}

TEST_F(KestrumWindowTest, ClosingTheWindowRightAfterAClickOnTheMeterIsSafe)
{
    MeterWitness witness(meter());
    moveTo(400, 245);
    click(1);
    ASSERT_TRUE(pumpUntil([&] { return witness.presses == 1; }));
    EXPECT_NEAR(witness.atPress.alpha, 0.7f, 0.005f);

    editor.reset();
    ASSERT_TRUE(pumpUntil([&] { return witness.restoreHasRun(); }));

    // A new window over the same processor starts with an empty, opaque meter.
    editor = std::make_unique<KestrumAudioProcessorEditor>(processor);
    EXPECT_EQ(meter().getAlpha(), 1.0f);
    EXPECT_EQ(meter().peakHold, 0.0f);
}

TEST_F(KestrumWindowTest, DoubleClickReturnsAKnobToZeroDecibels)
{
    setParameterDb(processor, "inputGain", 12.0f);
    pump(50);

    struct ClickCounter : juce::MouseListener
    {
        void mouseUp(const juce::MouseEvent&) override { ++releases; }
        void mouseDoubleClick(const juce::MouseEvent&) override { ++doubleClicks; }
        int releases = 0, doubleClicks = 0;
    } counter;
    auto& knob = KestrumEditorProbe::input(*editor);
    knob.addMouseListener(&counter, false);

    // Two clicks make a double-click only within the framework's double-click time, measured
    // between the server's events; a loaded machine may stretch the gap past it, and then the
    // pair is tried again.
    moveTo(235, 305);
    for (int pair = 1; pair <= 20 && counter.doubleClicks == 0; ++pair)
    {
        click(1);
        pump(30);
        click(1);
        ASSERT_TRUE(pumpUntil([&] { return counter.releases == 2 * pair; }));
    }
    knob.removeMouseListener(&counter);

    ASSERT_GT(counter.doubleClicks, 0);
    EXPECT_TRUE(pumpUntil([this] { return parameterDb(processor, "inputGain") == 0.0f; }));
}

TEST_F(KestrumWindowTest, TypingIntoAKnobsTextBoxSetsTheParameter)
{
    // Keys reach the value box once its text editor has the keyboard focus, which takes the
    // server's word that the window has it.
    const auto editingIn = [](juce::Component& knob)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return dynamic_cast<juce::TextEditor*>(focused) != nullptr && knob.isParentOf(focused);
    };

    moveTo(235, 204); // the input knob's value box
    click(1);
    ASSERT_TRUE(pumpUntil([&] { return editingIn(KestrumEditorProbe::input(*editor)); }));

    x::type("6.5\n");
    EXPECT_TRUE(
        pumpUntil([this] { return std::abs(parameterDb(processor, "inputGain") - 6.5f) < 1e-4f; }));

    moveTo(585, 204);
    click(1);
    ASSERT_TRUE(pumpUntil([&] { return editingIn(KestrumEditorProbe::output(*editor)); }));
    x::type("-12\n");
    EXPECT_TRUE(pumpUntil(
        [this] { return std::abs(parameterDb(processor, "outputGain") + 12.0f) < 1e-4f; }));
}
