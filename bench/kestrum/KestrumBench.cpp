// Kestrum's stereo processBlock against the 16x oversampler's up and down alone on the same
// buffers: the oversampler is the floor, the ratio shows what dither, release analysis and the
// two limiter stages add on top.
#include "kestrum/KestrumAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace
{
// Every benchmark uses the same rate and block, so times per block compare directly: 512 samples
// at 48 kHz is about 10.7 ms of audio.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One second of programme-like stereo material peaking near full scale: two tones and noise.
juce::AudioBuffer<float> makeSource()
{
    const auto numSamples = static_cast<int>(sampleRate);
    juce::AudioBuffer<float> source(2, numSamples);
    // A fixed seed makes the noise the same on every run.
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> noise(-0.15f, 0.15f);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = static_cast<double>(i) / sampleRate;
        const auto tone = [t](double hz)
        { return std::sin(2.0 * juce::MathConstants<double>::pi * hz * t); };
        source.setSample(
            0, i, static_cast<float>(0.5 * tone(110.0) + 0.25 * tone(1750.0)) + noise(engine));
        source.setSample(
            1, i, static_cast<float>(0.45 * tone(165.0) + 0.25 * tone(2400.0)) + noise(engine));
    }
    return source;
}

template <typename Process> void runBlocks(benchmark::State& state, Process&& process)
{
    const auto source = makeSource();
    juce::AudioBuffer<float> block(2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        // Wraps before a block would overrun: 93 blocks use 47616 of the 48000 samples, and a 94th
        // would need 48128, so the last 384 samples are never played.
        if (position + blockSize > source.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom(ch, 0, source, ch, position, blockSize);
        position += blockSize;
        process(block);
        // Marks the output as used so the processing cannot be optimised away.
        benchmark::DoNotOptimize(block.getReadPointer(0));
        benchmark::ClobberMemory();
    }
}

// state.range(0): input gain in dB.
void kestrumProcessBlock(benchmark::State& state)
{
    KestrumAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    auto* inputGain = processor.apvts.getParameter("inputGain");
    // convertTo0to1 maps the dB value through the parameter's own range before setting it as a
    // host would.
    inputGain->setValueNotifyingHost(inputGain->convertTo0to1(static_cast<float>(state.range(0))));
    juce::MidiBuffer midi;
    runBlocks(state, [&](juce::AudioBuffer<float>& block) { processor.processBlock(block, midi); });
}

void oversamplerUpDown(benchmark::State& state)
{
    // The factor argument is a power of two, 2^4 = 16 times on two channels, using half-band
    // equiripple FIR stages at maximum quality without integer latency.
    juce::dsp::Oversampling<float> oversampling{
        2, 4, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false};
    // Has to run before any processing, given the largest block it will be handed.
    oversampling.initProcessing(blockSize);
    runBlocks(state,
              [&](juce::AudioBuffer<float>& block)
              {
                  juce::dsp::AudioBlock<float> audio(block);
                  oversampling.processSamplesUp(audio);
                  // Down writes back into the same block, so its length is unchanged for the next
                  // copy.
                  oversampling.processSamplesDown(audio);
              });
}

BENCHMARK(oversamplerUpDown);
BENCHMARK(kestrumProcessBlock)->ArgName("inputGainDb")->Arg(0)->Arg(12)->Arg(24);

// Keeps the mean time per block of every run so the ratios can be printed at the end.
class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> secondsPerBlock;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerBlock[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        // The usual console table still prints.
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Real-time factor is block length over time per block: a 10.7 ms block processed in 0.5 ms
    // gives about 21 x real time.
    const auto blockSeconds = blockSize / sampleRate;
    const auto& times = reporter.secondsPerBlock;
    const auto floor = times.find("oversamplerUpDown");
    // When the oversampler run is absent, for example filtered out, there is no floor to divide
    // by, so no ratios are printed.
    if (floor == times.end())
        return 0;

    std::printf("\n16x oversampler up+down alone: %.1f x real time\n",
                blockSeconds / floor->second);
    for (const auto& [name, seconds] : times)
        if (name != floor->first)
            std::printf("%s: %.1f x real time, %.2f x the oversampler alone\n", name.c_str(),
                        blockSeconds / seconds, seconds / floor->second);
    return 0;
}
