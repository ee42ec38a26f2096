#pragma once

// Paints an editor the way the Linux window peer does after a timer tick: the regions the tick
// asked to repaint are collected, cleared in a software image the size of the window and painted
// in one pass clipped to them, with JUCE's software renderer. No display is needed.
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace quorbell::bench
{
// Stands in for the window: the editor is its only child, and every repaint the editor asks for
// ends up in the dirty list (a parent's cached image is told of each area a child repaints).
class WindowStandIn final : public juce::Component
{
public:
    explicit WindowStandIn(juce::Component& editor)
        : image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true)
    {
        setSize(editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
        setVisible(true);
        setCachedComponentImage(recorder = new DirtyRegionRecorder(getLocalBounds()));
        recorder->dirty.clear();
    }

    ~WindowStandIn() override { setCachedComponentImage(nullptr); }

    // Paints what was asked for since the last call; returns the number of pixels painted.
    juce::int64 paintDirtyRegions()
    {
        const auto dirty = recorder->dirty;
        recorder->dirty.clear();
        for (const auto& area : dirty)
            image.clear(area);

        {
            juce::LowLevelGraphicsSoftwareRenderer context(image, {}, dirty);
            juce::Graphics g(context);
            getChildComponent(0)->paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(image.getPixelData());

        juce::int64 pixels = 0;
        for (const auto& area : dirty)
            pixels += (juce::int64)area.getWidth() * area.getHeight();
        return pixels;
    }

    void repaintAll() { recorder->dirty = getLocalBounds(); }

    const juce::Image& window() const { return image; }

private:
    struct DirtyRegionRecorder final : juce::CachedComponentImage
    {
        explicit DirtyRegionRecorder(juce::Rectangle<int> window) : bounds(window) {}

        void paint(juce::Graphics&) override {}
        bool invalidateAll() override
        {
            dirty = bounds;
            return true;
        }
        bool invalidate(const juce::Rectangle<int>& area) override
        {
            dirty.add(area);
            return true;
        }
        void releaseResources() override {}

        const juce::Rectangle<int> bounds;
        juce::RectangleList<int> dirty;
    };

    juce::Image image;
    DirtyRegionRecorder* recorder = nullptr;
};

inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

// Runs `tick` once per iteration and reports the processor time of a tick in milliseconds and
// the share of one core, in percent, that ticks at the given rate take.
template <typename Tick> void runTicks(benchmark::State& state, double ticksPerSecond, Tick&& tick)
{
    const auto start = threadCpuSeconds();
    for (auto _ : state)
        tick();
    const auto perTick = (threadCpuSeconds() - start) / (double)state.iterations();
    state.counters["ms_per_tick"] = perTick * 1000.0;
    state.counters["core_percent"] = perTick * ticksPerSecond * 100.0;
}

// The benchmarks run on the message thread of an initialised JUCE, as an editor's timer does.
inline int runBenchmarks(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace quorbell::bench
