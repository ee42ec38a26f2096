// Sorvane's gains are no host parameters: a gain set in its window reaches a VST 3 host only as
// setDirty, the notice that the plug-in's state changed and the project needs saving. The built
// bundle runs here as a Linux host runs it, its window inside a host X window, driven with real
// pointer and keyboard input.

#include "common/Vst3EditorHost.h"
#include "common/XDriver.h"
#include "common/XHostWindow.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace
{
using quorbell::test::Vst3EditorHost;
using quorbell::test::XHostWindow;
namespace x = quorbell::test::x;

struct Gains
{
    double input = -1.0;
    double output = -1.0;
};

// The gains in Sorvane's block at the start of a saved component state.
Gains savedGains(const std::string& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.data(), (int)state.size());
    if (xml == nullptr)
        return {};
    return {xml->getDoubleAttribute("inputGain", -1.0),
            xml->getDoubleAttribute("outputGain", -1.0)};
}

// A saved state with Sorvane's block replaced by one holding these gains; the framework's
// trailer after the block stays as it was saved.
std::string withGains(const std::string& saved, double input, double output)
{
    juce::XmlElement xml("SorvaneParameters");
    xml.setAttribute("inputGain", input);
    xml.setAttribute("outputGain", output);
    xml.setAttribute("version", "1.0");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);

    const auto savedBlockSize = 9 + juce::ByteOrder::littleEndianInt(saved.data() + 4);
    return std::string(static_cast<const char*>(block.getData()), block.getSize()) +
           saved.substr(savedBlockSize);
}

class SorvaneWindowNotice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x::isAvailable());
        ASSERT_EQ(host.error(), "");
    }

    void openWindow()
    {
        ASSERT_TRUE(host.openView(window.id()));
        ASSERT_TRUE(host.runLoop().runUntil([this] { return window.showsAChild(); }));
        ASSERT_TRUE(host.runLoop().runUntilIdle());
    }

    void moveTo(int windowX, int windowY)
    {
        const auto screen = window.toScreen(windowX, windowY);
        x::moveTo({screen.x, screen.y});
        host.runLoop().runUntilIdle();
    }

    void press()
    {
        x::press(1);
        host.runLoop().runUntilIdle();
    }

    void release()
    {
        x::release(1);
        host.runLoop().runUntilIdle();
    }

    XHostWindow window{600, 600, 0x000000};
    Vst3EditorHost host{SORVANE_VST3_PATH};
};

// Every way of setting a gain in the window ends in the same notice: a knob dragged, a value
// typed into the label under a knob. Each changes the saved state of its own gain only.
TEST_F(SorvaneWindowNotice, EveryGainSetInTheWindowMarksTheProjectChanged)
{
    struct Row
    {
        const char* what;
        bool input; // which gain the row sets
        int x;      // the knob's centre, or its label
        int y;
        const char* keys; // typed after a click on the label; null for a drag
        double typedDb;
    };
    const Row rows[]{{"input knob dragged up", true, 125, 160, nullptr, 0.0},
                     {"output knob dragged up", false, 375, 160, nullptr, 0.0},
                     {"input value typed", true, 125, 242, "6\n", 6.0},
                     {"output value typed", false, 375, 242, "-6\n", -6.0}};

    ASSERT_NO_FATAL_FAILURE(openWindow());
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto before = savedGains(host.getState());
        const auto noticesBefore = host.componentHandler().dirtyNotices();

        moveTo(row.x, row.y);
        press();
        if (row.keys == nullptr)
            for (int step = 1; step <= 5; ++step)
                moveTo(row.x, row.y - 20 * step);
        release();
        if (row.keys != nullptr)
        {
            ASSERT_TRUE(host.runLoop().runUntil([this] { return window.receivesKeys(); }));
            x::type(row.keys);
        }

        EXPECT_TRUE(host.runLoop().runUntil(
            [&] { return host.componentHandler().dirtyNotices() > noticesBefore; }));

        const auto after = savedGains(host.getState());
        const auto changed = row.input ? after.input : after.output;
        const auto kept = row.input ? after.output : after.input;
        const auto previous = row.input ? before.input : before.output;
        EXPECT_EQ(kept, row.input ? before.output : before.input);
        if (row.keys == nullptr)
            EXPECT_GT(changed, previous * 1.5) << "a drag of 100 pixels up is 8 dB";
        else
            EXPECT_NEAR(changed, juce::Decibels::decibelsToGain(row.typedDb), 1e-6);
    }
    EXPECT_FALSE(host.componentHandler().calledOffTheHostThread());
}

// Opening the window shows gains off the knobs' 0.1 dB grid snapped, but writes nothing back and
// tells the host nothing; neither does closing it, nor loading the project's state.
TEST_F(SorvaneWindowNotice, OpeningAndClosingTheWindowLeavesTheProjectUnchanged)
{
    ASSERT_TRUE(host.setState(withGains(host.getState(), 1.2, 0.3)));
    const auto loaded = host.getState();
    EXPECT_NEAR(savedGains(loaded).input, 1.2, 1e-6);
    EXPECT_EQ(host.componentHandler().dirtyNotices(), 0);

    ASSERT_NO_FATAL_FAILURE(openWindow());
    host.closeView();
    EXPECT_TRUE(host.runLoop().runUntilIdle());

    EXPECT_EQ(host.componentHandler().dirtyNotices(), 0);
    EXPECT_EQ(host.getState(), loaded);
}
} // namespace
