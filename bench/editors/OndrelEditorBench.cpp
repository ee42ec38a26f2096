// Ondrel's window has no timer of its own, and the 50 ms timer of a held knob only keeps the
// pointer hidden: it repaints nothing. What the window repaints while in use is a knob and its
// value text each time the knob turns; measured here as a drag or host automation that turns one
// knob on every frame, 62.5 times a second. A whole-window paint is given for comparison.
#include "EditorPaint.h"

#include "ondrel/PluginEditor.h"

namespace
{
constexpr double turnsPerSecond = 1000.0 / 16.0;

struct OpenWindow
{
    // Sweeps the band from -9 to +9 dB in 0.1 dB steps and back.
    void tick()
    {
        const auto step = turns++ % 360;
        const auto decibels = -9.0f + 0.1f * (float)(step < 180 ? step : 360 - step);
        knob.setValueNotifyingHost(knob.convertTo0to1(decibels));
    }

    OndrelAudioProcessor processor;
    PluginEditor editor{processor};
    juce::RangedAudioParameter& knob = *processor.apvts.getParameter("bell500Gain");
    int turns = 0;
};

void ondrelKnobTurn(benchmark::State& state)
{
    OpenWindow open;
    quorbell::bench::paintTicks(state, open, turnsPerSecond, false);
}

void ondrelWholeWindow(benchmark::State& state)
{
    OpenWindow open;
    quorbell::bench::paintTicks(state, open, turnsPerSecond, true);
}
} // namespace

BENCHMARK(ondrelKnobTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(ondrelWholeWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorbell::bench::runBenchmarks(argc, argv);
}
