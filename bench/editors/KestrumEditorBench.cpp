// Kestrum's window: what one tick of its 16 ms timer costs to paint, and a whole-window paint (as
// when the window opens or is uncovered) for comparison.
#include "EditorPaint.h"

#include "kestrum/KestrumAudioProcessorEditor.h"

#include <cmath>

namespace
{
constexpr double ticksPerSecond = 1000.0 / 16.0;

struct OpenWindow
{
    explicit OpenWindow(float outputDb)
    {
        auto* output = processor.apvts.getParameter("outputGain");
        output->setValueNotifyingHost(output->convertTo0to1(outputDb));
    }

    // The limiter takes off a gain reduction that swings between 0 and 6 dB twice a second, so
    // the bar, the held peak and its readout all move.
    void tick()
    {
        const auto phase = (float)(ticks++ % 32) / 32.0f;
        processor.gainReductionDb.store(3.0f + 3.0f * std::sin(6.2831853f * phase),
                                        std::memory_order_relaxed);
        editor.timerCallback();
    }

    KestrumAudioProcessor processor;
    KestrumAudioProcessorEditor editor{processor};
    int ticks = 0;
};

// state.range(0): the output gain in dB. At 0 dB (the default) the timer repaints the output knob
// on every tick as well.
void kestrumTimerTick(benchmark::State& state)
{
    OpenWindow open((float)state.range(0));
    quorbell::bench::paintTicks(state, open, ticksPerSecond, false);
}

void kestrumWholeWindow(benchmark::State& state)
{
    OpenWindow open(0.0f);
    quorbell::bench::paintTicks(state, open, ticksPerSecond, true);
}
} // namespace

BENCHMARK(kestrumTimerTick)->ArgName("outputDb")->Arg(0)->Arg(-6)->Unit(benchmark::kMillisecond);
BENCHMARK(kestrumWholeWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorbell::bench::runBenchmarks(argc, argv);
}
