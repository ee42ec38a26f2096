// The built AAX libraries' windows, opened into a real X window of the host's under Xvfb: their
// size, their painted pixels, many open and close cycles, and a knob moved with the mouse as a
// host records it: as automation, or for Sorvane as a change of state.

#include "AaxHost.h"
#include "common/XHostWindow.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace
{
using quorbell::aax::Instance;
using quorbell::aax::Result;
using quorbell::aax::ViewSize;
using quorbell::test::AaxLibrary;
using quorbell::test::AutomationRecorder;
using quorbell::test::ChunkCopy;
using quorbell::test::InstanceDeleter;
using quorbell::test::valueOf;
using quorbell::test::XHostWindow;

constexpr std::uint32_t magenta = 0xff00ff;
constexpr int hostWidth = 1000;
constexpr int hostHeight = 700;

struct Bundle
{
    const char* name;
    const char* libraryPath;
    const char* effectIdentifier;
    int width;
    int height;
};

const Bundle bundles[]{{"Sorvane", SORVANE_AAX_PATH, "com.Quorbell.Sorvane", 500, 500},
                       {"Kestrum", KESTRUM_AAX_PATH, "com.Quorbell.Kestrum", 800, 500}};

// Lets the library handle its window's events, as a host's user-interface timer does, until the
// condition holds or ten seconds have passed.
bool idleUntil(Instance& instance, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end)
    {
        EXPECT_EQ(instance.idleView(), Result::success);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct Painting
{
    bool coversTheView = true; // no pixel of the host's background inside the view
    bool leavesTheRest = true; // nothing but the background outside it
    size_t colours = 0;        // distinct colours inside the view
};

Painting paintingOf(const XHostWindow& window, int width, int height)
{
    const auto pixels = window.capture();
    Painting painting;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < hostHeight; ++y)
        for (int x = 0; x < hostWidth; ++x)
        {
            const auto pixel = pixels[static_cast<size_t>(y * hostWidth + x)];
            if (x < width && y < height)
            {
                painting.coversTheView = painting.coversTheView && pixel != magenta;
                colours.insert(pixel);
            }
            else
                painting.leavesTheRest = painting.leavesTheRest && pixel == magenta;
        }
    painting.colours = colours.size();
    return painting;
}

class AaxView : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.loadError();
        ASSERT_EQ(library.startup(), Result::success);
        instance.reset(library.createInstance(GetParam().effectIdentifier));
        ASSERT_NE(instance, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        EXPECT_EQ(library.shutdown(), Result::success);
    }

    bool idleUntilWindowsAre(int count)
    {
        return idleUntil(*instance, [this, count] { return host.numChildWindows() == count; });
    }

    AaxLibrary library{GetParam().libraryPath};
    XHostWindow host{hostWidth, hostHeight, magenta};
    std::unique_ptr<Instance, InstanceDeleter> instance;
};

TEST_P(AaxView, OpensInsideTheHostWindowAtItsSizeAndPaints)
{
    const auto& bundle = GetParam();
    ViewSize size;
    EXPECT_EQ(instance->getViewSize(size), Result::noView);
    EXPECT_EQ(instance->closeView(), Result::noView);
    EXPECT_EQ(instance->openView(0), Result::invalidArgument);

    ASSERT_EQ(instance->openView(host.id()), Result::success);
    ASSERT_EQ(instance->getViewSize(size), Result::success);
    EXPECT_EQ(size.width, bundle.width);
    EXPECT_EQ(size.height, bundle.height);
    EXPECT_TRUE(idleUntilWindowsAre(1));

    EXPECT_TRUE(idleUntil(*instance,
                          [&] { return paintingOf(host, size.width, size.height).coversTheView; }));
    const auto painting = paintingOf(host, size.width, size.height);
    EXPECT_TRUE(painting.leavesTheRest);
    EXPECT_GT(painting.colours, 100u) << "the window's art, not a flat fill";

    // Asking again shows the same view.
    ASSERT_EQ(instance->openView(host.id()), Result::success);
    EXPECT_EQ(host.numChildWindows(), 1);

    // View calls belong to the message thread.
    Result fromAnotherThread = Result::success;
    std::thread([&] { fromAnotherThread = instance->closeView(); }).join();
    EXPECT_EQ(fromAnotherThread, Result::wrongThread);

    ASSERT_EQ(instance->closeView(), Result::success);
    EXPECT_TRUE(idleUntilWindowsAre(0));
    EXPECT_EQ(instance->getViewSize(size), Result::noView);
}

TEST_P(AaxView, OpensAndClosesFiftyTimesThenGoesWithItsInstance)
{
    const auto& bundle = GetParam();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(instance->openView(host.id()), Result::success);
        ViewSize size;
        ASSERT_EQ(instance->getViewSize(size), Result::success);
        EXPECT_EQ(size.width, bundle.width);
        EXPECT_EQ(size.height, bundle.height);
        ASSERT_TRUE(idleUntilWindowsAre(1));
        ASSERT_EQ(instance->closeView(), Result::success);
        ASSERT_TRUE(idleUntilWindowsAre(0));
    }

    // An instance destroyed with its view open takes the view with it.
    ASSERT_EQ(instance->openView(host.id()), Result::success);
    ASSERT_TRUE(idleUntilWindowsAre(1));
    instance.reset();
    EXPECT_EQ(library.canUnloadNow(), Result::success);
    EXPECT_EQ(host.numChildWindows(), 0);
}

INSTANTIATE_TEST_SUITE_P(SorvaneAndKestrum, AaxView, ::testing::ValuesIn(bundles),
                         [](const auto& info) { return std::string(info.param.name); });

// A knob dragged with the mouse in Kestrum's window reaches the host as one gesture: begin, the
// values on the way, end; the last value is the parameter's.
TEST(KestrumAaxView, AKnobDraggedInTheWindowIsRecordedAsAGesture)
{
    struct Row
    {
        const char* id;
        int x;
        int y;
        int drag; // pixels down; negative is up, which turns the knob up
    };
    const Row rows[]{{"inputGain", 235, 305, -60}, {"outputGain", 585, 305, 60}};

    AaxLibrary library(KESTRUM_AAX_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.loadError();
    ASSERT_EQ(library.startup(), Result::success);
    XHostWindow host(hostWidth, hostHeight, magenta);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        const std::unique_ptr<Instance, InstanceDeleter> instance(
            library.createInstance("com.Quorbell.Kestrum"));
        ASSERT_NE(instance, nullptr);
        AutomationRecorder recorder;
        instance->setAutomationHost(&recorder);
        const auto before = valueOf(*instance, row.id);

        ASSERT_EQ(instance->openView(host.id()), Result::success);
        ASSERT_TRUE(idleUntil(*instance, [&] { return paintingOf(host, 800, 500).coversTheView; }));

        host.moveMouseTo(row.x, row.y);
        host.pressLeftButton();
        for (int step = 1; step <= 6; ++step)
        {
            instance->idleView();
            host.moveMouseTo(row.x, row.y + row.drag * step / 6);
        }
        host.releaseLeftButton();
        const auto end = std::string("end ") + row.id;
        EXPECT_TRUE(idleUntil(
            *instance, [&] { return !recorder.events.empty() && recorder.events.back() == end; }));

        ASSERT_GE(recorder.events.size(), 3u);
        EXPECT_EQ(recorder.events.front(), std::string("begin ") + row.id);
        for (size_t i = 1; i + 1 < recorder.events.size(); ++i)
            EXPECT_EQ(recorder.events[i], std::string("value ") + row.id);
        ASSERT_FALSE(recorder.values.empty());
        EXPECT_EQ(recorder.values.back(), valueOf(*instance, row.id));
        if (row.drag < 0)
            EXPECT_GT(recorder.values.back(), before + 0.1);
        else
            EXPECT_LT(recorder.values.back(), before - 0.1);

        // A parameter's change reaches the host as automation, not as a change of state.
        EXPECT_EQ(instance->getNumberOfChanges(), 0);

        ASSERT_EQ(instance->closeView(), Result::success);
    }
    EXPECT_EQ(library.shutdown(), Result::success);
}

// Sorvane's gains are no parameters: a knob dragged in its window reaches the host only as a
// grown change count, the host's cue that the session is modified. Opening the window alone, on
// gains off the knobs' grid, changes neither the count nor the chunk.
TEST(SorvaneAaxView, AKnobDraggedInTheWindowCountsAsAChange)
{
    AaxLibrary library(SORVANE_AAX_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.loadError();
    ASSERT_EQ(library.startup(), Result::success);
    XHostWindow host(hostWidth, hostHeight, magenta);
    {
        const std::unique_ptr<Instance, InstanceDeleter> instance(
            library.createInstance("com.Quorbell.Sorvane"));
        ASSERT_NE(instance, nullptr);
        const std::string offTheGrid = R"(<SorvaneParameters inputGain="1.2" outputGain="0.3"/>)";
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(offTheGrid), block);
        ASSERT_EQ(instance->setChunk(block.getData(), static_cast<std::uint32_t>(block.getSize())),
                  Result::success);
        ChunkCopy loaded;
        ASSERT_EQ(instance->getChunk(loaded), Result::success);

        ASSERT_EQ(instance->openView(host.id()), Result::success);
        ASSERT_TRUE(idleUntil(*instance, [&] { return paintingOf(host, 500, 500).coversTheView; }));
        EXPECT_EQ(instance->getNumberOfChanges(), 0);
        ChunkCopy opened;
        ASSERT_EQ(instance->getChunk(opened), Result::success);
        EXPECT_EQ(opened.chunk, loaded.chunk);

        host.moveMouseTo(125, 160);
        host.pressLeftButton();
        for (int step = 1; step <= 5; ++step)
        {
            instance->idleView();
            host.moveMouseTo(125, 160 - 20 * step);
        }
        host.releaseLeftButton();
        EXPECT_TRUE(idleUntil(*instance, [&] { return instance->getNumberOfChanges() > 0; }));

        ChunkCopy dragged;
        ASSERT_EQ(instance->getChunk(dragged), Result::success);
        const auto xml = juce::AudioProcessor::getXmlFromBinary(
            dragged.chunk.data(), static_cast<int>(dragged.chunk.size()));
        ASSERT_NE(xml, nullptr);
        EXPECT_GT(xml->getDoubleAttribute("inputGain"), 1.2 * 1.5) << "100 pixels up is 8 dB";
        EXPECT_NEAR(xml->getDoubleAttribute("outputGain"), 0.3, 1e-6);

        ASSERT_EQ(instance->closeView(), Result::success);
    }
    EXPECT_EQ(library.shutdown(), Result::success);
}
} // namespace
