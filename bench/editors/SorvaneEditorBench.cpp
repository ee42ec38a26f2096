// Sorvane's window: what one tick of its 16 ms timer costs to paint while both meters move (the
// timer repaints only the meter strips that changed), and a whole-window paint for comparison.
#include "EditorPaint.h"

#include "sorvane/SorvaneAudioProcessorEditor.h"

#include <cmath>

namespace
{
constexpr double ticksPerSecond = 1000.0 / 16.0;

struct OpenWindow
{
    // Levels between about -20 dBFS and full scale that change by more than the repaint
    // threshold on every tick: music playing.
    void tick()
    {
        const auto phase = 6.2831853f * (float)(ticks++ % 32) / 32.0f;
        const auto level = [phase](float shift) { return 0.55f + 0.45f * std::sin(phase + shift); };
        processor.inputLevelLeft.store(level(0.0f), std::memory_order_relaxed);
        processor.inputLevelRight.store(level(0.5f), std::memory_order_relaxed);
        processor.outputLevelLeft.store(level(1.0f), std::memory_order_relaxed);
        processor.outputLevelRight.store(level(1.5f), std::memory_order_relaxed);
        editor.timerCallback();
    }

    SorvaneAudioProcessor processor;
    SorvaneAudioProcessorEditor editor{processor};
    int ticks = 0;
};

void sorvaneTimerTick(benchmark::State& state)
{
    OpenWindow open;
    quorbell::bench::paintTicks(state, open, ticksPerSecond, false);
}

void sorvaneWholeWindow(benchmark::State& state)
{
    OpenWindow open;
    quorbell::bench::paintTicks(state, open, ticksPerSecond, true);
}
} // namespace

BENCHMARK(sorvaneTimerTick)->Unit(benchmark::kMillisecond);
BENCHMARK(sorvaneWholeWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorbell::bench::runBenchmarks(argc, argv);
}
