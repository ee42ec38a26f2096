#pragma once

// Runs an editor's timer ticks and paints what each one asks for, as the window's peer would
// (common/WindowRepaints.h), reporting the processor time per tick and the share of a core.
#include "common/WindowRepaints.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace quorbell::bench
{
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

// `open` holds the editor (`editor`) and changes what it shows by one tick (`tick()`). The window
// is painted whole once; then each iteration is one tick and the paint of what it asked for, or
// of the whole window if `wholeWindow`. Reports ms_per_tick, the processor time of one tick, and
// core_percent, the share of one core that ticks at the given rate take.
template <typename OpenWindow>
void paintTicks(benchmark::State& state, OpenWindow& open, double ticksPerSecond, bool wholeWindow)
{
    test::WindowRepaints window(open.editor);
    window.askForWholeWindow();
    window.paintAsked();

    const auto start = threadCpuSeconds();
    for (auto _ : state)
    {
        open.tick();
        if (wholeWindow)
            window.askForWholeWindow();
        window.paintAsked();
        benchmark::DoNotOptimize(window.image().getPixelData());
    }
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
