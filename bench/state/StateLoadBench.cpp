// Time of one load of each damaged or hostile component state of the shared table into each built
// VST 3 module, through IComponent::setState as a host loads a project. A state larger than the
// largest we take is refused in microseconds; within that size, even the shapes the framework's
// readers are slowest on are meant to load in well under 10 ms.
#include "common/HostileStates.h"
#include "common/Vst3Component.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <string>

namespace
{
using namespace quorbell::test;

void load(benchmark::State& benchmarkState, const PluginUnderTest& plugin, const StateCase& c)
{
    Vst3Component component(plugin.bundle);
    if (!component.error().empty())
    {
        benchmarkState.SkipWithError(component.error().c_str());
        return;
    }

    const auto state = c.state(plugin, writtenTrailer(component.getState()));
    for (auto _ : benchmarkState)
        component.setState(state);
    benchmarkState.SetBytesProcessed(static_cast<int64_t>(benchmarkState.iterations()) *
                                     static_cast<int64_t>(state.size()));
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;

    for (const auto& plugin : pluginsUnderTest())
        for (const auto& c : hostileStates())
            benchmark::RegisterBenchmark((std::string(plugin.name) + "/" + c.name).c_str(),
                                         [&plugin, &c](benchmark::State& s) { load(s, plugin, c); })
                ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
