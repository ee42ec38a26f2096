// Sorvane's stereo processing against the 128x oversampler alone on the same buffers. The
// oversampler is the floor; the ratio shows what the clipper, hiss and meters add on top.
#include "sorvane/SorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;

// One second of a loud two-tone stereo signal, so the clipper works on most frames.
juce::AudioBuffer<float> makeSource(int numSamples)
{
    juce::AudioBuffer<float> source(2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double)i / sampleRate;
        source.setSample(
            0, i, (float)(0.6 * std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
        source.setSample(
            1, i, (float)(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * 331.0 * t)));
    }

    return source;
}

// Feeds consecutive slices of the source through `process`, one block per iteration.
template <typename Process> void runBlocks(benchmark::State& state, Process&& process)
{
    const auto blockSize = (int)state.range(0);
    const auto source = makeSource((int)sampleRate);
    juce::AudioBuffer<float> block(2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, source, ch, position, blockSize);

        position += blockSize;
        process(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }

    const auto audioSeconds = (double)state.iterations() * blockSize / sampleRate;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

void sorvaneProcessBlock(benchmark::State& state)
{
    SorvaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(sampleRate, (int)state.range(0));
    processor.prepareToPlay(sampleRate, (int)state.range(0));
    processor.inputGain.store(juce::Decibels::decibelsToGain(12.0f));
    juce::MidiBuffer midi;

    runBlocks(state, [&](juce::AudioBuffer<float>& block) { processor.processBlock(block, midi); });
}

// The same oversampler the processor builds: seven maximum-quality half-band IIR stages.
void oversamplerAlone(benchmark::State& state)
{
    using Oversampler = juce::dsp::Oversampling<float>;
    Oversampler oversampler(2);
    oversampler.clearOversamplingStages();
    oversampler.setUsingIntegerLatency(true);

    for (int n = 0; n < 7; ++n)
        oversampler.addOversamplingStage(Oversampler::filterHalfBandPolyphaseIIR,
                                         n == 0 ? 0.05f : 0.1f, -90.0f + 10.0f * (float)n,
                                         n == 0 ? 0.06f : 0.12f, -75.0f + 10.0f * (float)n);

    oversampler.initProcessing((size_t)state.range(0));

    runBlocks(state,
              [&](juce::AudioBuffer<float>& block)
              {
                  juce::dsp::AudioBlock<float> hostBlock(block);
                  oversampler.processSamplesUp(hostBlock);
                  oversampler.processSamplesDown(hostBlock);
              });
}

BENCHMARK(sorvaneProcessBlock)->Arg(64)->Arg(512);
BENCHMARK(oversamplerAlone)->Arg(64)->Arg(512);

// Console output plus, at the end, the ratio of each processBlock run to the oversampler run
// with the same block size.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        for (const auto* size : {"64", "512"})
        {
            const auto ours = cpuTimes.find(std::string("sorvaneProcessBlock/") + size);
            const auto floor = cpuTimes.find(std::string("oversamplerAlone/") + size);

            if (ours != cpuTimes.end() && floor != cpuTimes.end())
                std::printf("ratio processBlock / oversampler, %s-sample blocks: %.3f\n", size,
                            ours->second / floor->second);
        }
    }

private:
    std::map<std::string, double> cpuTimes;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
