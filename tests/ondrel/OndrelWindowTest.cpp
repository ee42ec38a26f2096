// Ondrel's window on a real (virtual) X screen, driven by real X mouse events: the knobs hide the
// pointer while held and let the drag run on past the screen's edge.

#include "common/MessagePump.h"
#include "common/XDriver.h"
#include "ondrel/PluginEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>

namespace
{
namespace x = quorbell::test::x;
using quorbell::test::pump;
using quorbell::test::pumpUntil;
using x::ShownCursor;

constexpr int timerTicks = 6; // of the knob's 50 ms timer
constexpr unsigned int leftButton = 1, middleButton = 2, rightButton = 3;

juce::MouseInputSource mainSource()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}

bool cursorIs(ShownCursor shown)
{
    return x::shownCursor() == shown;
}

struct EditorWindow
{
    explicit EditorWindow(OndrelAudioProcessor& processor, juce::Point<int> topLeft = {100, 100})
        : editor(processor.createEditor())
    {
        editor->setTopLeftPosition(topLeft);
        editor->addToDesktop(0);
        editor->setVisible(true);
        EXPECT_TRUE(pumpUntil([this] { return x::isViewable(*editor); }));
    }

    juce::Slider& knob(int band)
    {
        return dynamic_cast<juce::Slider&>(*editor->getChildComponent(band));
    }
    juce::Label& label(int band)
    {
        return dynamic_cast<juce::Label&>(*editor->getChildComponent(4 + band));
    }

    void moveTo(juce::Point<int> positionInEditor)
    {
        const auto target = editor->localPointToGlobal(positionInEditor);
        x::moveTo(target);
        EXPECT_TRUE(
            pumpUntil([&] { return mainSource().getScreenPosition().roundToInt() == target; }));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

struct PressCase
{
    const char* name;
    unsigned int button;
    bool knobEnabled;
};

// Readable test names in failure reports.
void PrintTo(const PressCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnobPress : public ::testing::TestWithParam<PressCase>
{
protected:
    void SetUp() override
    {
        if (!x::isAvailable())
            GTEST_SKIP() << "needs an X display with XTest and XFixes";
    }
};

// Whatever the button, and even on a disabled knob: hidden from press to release, also while the
// mouse is held still across timer ticks; on release the pointer comes back over the knob.
TEST_P(KnobPress, PointerHiddenFromPressToRelease)
{
    const auto& c = GetParam();
    OndrelAudioProcessor processor;
    EditorWindow window(processor);
    auto& knob = window.knob(1);
    knob.setEnabled(c.knobEnabled);

    window.moveTo(knob.getBounds().getCentre());
    ASSERT_TRUE(pumpUntil([] { return cursorIs(ShownCursor::visible); }));

    x::press(c.button);
    EXPECT_TRUE(pumpUntil([] { return mainSource().isDragging(); }));
    EXPECT_TRUE(mainSource().isUnboundedMouseMovementEnabled());
    EXPECT_TRUE(pumpUntil([] { return cursorIs(ShownCursor::blank); }));

    pump(timerTicks * 50);
    EXPECT_TRUE(mainSource().isUnboundedMouseMovementEnabled());
    EXPECT_EQ(x::shownCursor(), ShownCursor::blank);

    for (int step = 0; step < 5; ++step)
    {
        x::moveBy({0, -4});
        pump(20);
        EXPECT_EQ(x::shownCursor(), ShownCursor::blank) << "drag step " << step;
    }
    pump(timerTicks * 50);
    EXPECT_TRUE(mainSource().isUnboundedMouseMovementEnabled());
    EXPECT_EQ(x::shownCursor(), ShownCursor::blank);
    if (c.knobEnabled)
        EXPECT_GT(knob.getValue(), 0.0);
    else
        EXPECT_DOUBLE_EQ(knob.getValue(), 0.0);

    x::release(c.button);
    EXPECT_TRUE(pumpUntil([] { return !mainSource().isDragging(); }));
    EXPECT_FALSE(mainSource().isUnboundedMouseMovementEnabled());
    EXPECT_TRUE(pumpUntil([] { return cursorIs(ShownCursor::visible); }));
    EXPECT_TRUE(knob.getScreenBounds().expanded(1).contains(x::position()));

    pump(timerTicks * 50);
    EXPECT_EQ(x::shownCursor(), ShownCursor::visible);
}

INSTANTIATE_TEST_SUITE_P(Buttons, KnobPress,
                         ::testing::Values(PressCase{"Left", leftButton, true},
                                           PressCase{"Right", rightButton, true},
                                           PressCase{"Middle", middleButton, true},
                                           PressCase{"LeftOnDisabledKnob", leftButton, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class OndrelWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x::isAvailable())
            GTEST_SKIP() << "needs an X display with XTest and XFixes";
    }
};

TEST_F(OndrelWindow, HoveringNeverHidesThePointer)
{
    OndrelAudioProcessor processor;
    EditorWindow window(processor);
    const auto knob = window.knob(2).getBounds();

    for (const auto point :
         {knob.getCentre().translated(-100, 0), knob.getCentre(),
          knob.getCentre().translated(10, 20), knob.getCentre().translated(100, 0)})
    {
        window.moveTo(point);
        pump(timerTicks * 50);
        EXPECT_FALSE(mainSource().isUnboundedMouseMovementEnabled());
        EXPECT_EQ(x::shownCursor(), ShownCursor::visible) << point.toString();
    }
}

// The pointer stops at the screen's edge, the knob does not.
TEST_F(OndrelWindow, DraggingPastTheScreenEdgeKeepsTurning)
{
    OndrelAudioProcessor processor;
    auto& low = *processor.apvts.getParameter("lowShelfGain");
    low.setValueNotifyingHost(0.0f);

    // Knob centre 40 px below the top of the screen: far less than a full turn's travel.
    EditorWindow window(processor, {100, -160});
    auto& knob = window.knob(0);
    ASSERT_DOUBLE_EQ(knob.getValue(), -9.0);

    struct DragCounter : juce::MouseListener
    {
        void mouseDrag(const juce::MouseEvent&) override { ++drags; }
        int drags = 0;
    } counter;
    knob.addMouseListener(&counter, false);

    window.moveTo(knob.getBounds().getCentre());
    x::press(leftButton);
    ASSERT_TRUE(pumpUntil([] { return mainSource().isDragging(); }));
    for (int step = 0; step < 80; ++step)
    {
        const auto before = counter.drags;
        x::moveBy({0, -5});
        EXPECT_TRUE(pumpUntil([&] { return counter.drags > before; })) << step;
    }

    EXPECT_DOUBLE_EQ(knob.getValue(), 9.0);
    EXPECT_FLOAT_EQ(low.convertFrom0to1(low.getValue()), 9.0f);

    x::release(leftButton);
    EXPECT_TRUE(pumpUntil([] { return !mainSource().isDragging(); }));
    knob.removeMouseListener(&counter);
}

// The host may close the window while a knob is held: the knob's timer goes with the knob and
// the value reached so far stays.
TEST_F(OndrelWindow, ClosingDuringADragKeepsTheValueReached)
{
    OndrelAudioProcessor processor;
    auto& high = *processor.apvts.getParameter("highShelfGain");
    float reached = 0.0f;
    {
        EditorWindow window(processor);
        window.moveTo(window.knob(3).getBounds().getCentre());
        x::press(leftButton);
        ASSERT_TRUE(pumpUntil([] { return mainSource().isDragging(); }));
        x::moveBy({0, -20});
        ASSERT_TRUE(pumpUntil([&] { return window.knob(3).getValue() > 0.0; }));
        reached = high.getValue();
    }
    // A timer outliving its knob would fire into freed memory here.
    pump(timerTicks * 50);
    x::moveBy({0, -20});
    x::release(leftButton);
    pump(30);
    EXPECT_EQ(high.getValue(), reached);

    // The release reached no window of ours, so the framework still counts the button as held;
    // the next release inside one of our windows settles it. Do that here for the tests that
    // follow.
    EditorWindow settle(processor);
    settle.moveTo({400, 40});
    x::press(leftButton);
    pump(30);
    x::release(leftButton);
    EXPECT_TRUE(pumpUntil([] { return !mainSource().isDragging(); }));
    EXPECT_FALSE(mainSource().isUnboundedMouseMovementEnabled());
    EXPECT_EQ(high.getValue(), reached);
}

// A fresh editor every time, each showing the stored values and writing none of its own.
TEST_F(OndrelWindow, OpeningAndClosingChangesNoParameter)
{
    OndrelAudioProcessor processor;
    const std::array<juce::String, 4> ids{"lowShelfGain", "bell500Gain", "bell3500Gain",
                                          "highShelfGain"};
    // Values off the knob's provisional 0.1 grid, which a careless knob would round and write back.
    const std::array<float, 4> decibels{3.33f, -2.57f, 9.0f, -0.04f};
    const std::array<const char*, 4> texts{"+3.3 dB", "-2.6 dB", "+9.0 dB", "-0.0 dB"};

    std::array<float, 4> stored{};
    for (size_t band = 0; band < ids.size(); ++band)
    {
        auto& p = *processor.apvts.getParameter(ids[band]);
        p.setValueNotifyingHost(p.convertTo0to1(decibels[band]));
        stored[band] = p.getValue();
    }

    for (int opening = 0; opening < 25; ++opening)
    {
        EditorWindow window(processor);
        for (int band = 0; band < 4; ++band)
            ASSERT_EQ(window.label(band).getText(), juce::String(texts[(size_t)band])) << opening;
        // Across the knobs with no button held.
        window.moveTo(window.knob(opening % 4).getBounds().getCentre());
    }

    for (size_t band = 0; band < ids.size(); ++band)
        EXPECT_EQ(processor.apvts.getParameter(ids[band])->getValue(), stored[band]) << ids[band];
}
} // namespace
