// Speed of the equaliser's stereo processBlock at 48 kHz. "xRealTime" is how many times faster
// than real time the processor runs: seconds of audio processed per second of processing.
#include "ondrel/OndrelAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void stereoProcessBlock(benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const auto blockSize = static_cast<int>(state.range(0));

    OndrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    // Every band away from 0 dB, as in a real mix.
    const std::array<std::pair<const char*, float>, 4> gains{{{"lowShelfGain", 4.5f},
                                                              {"bell500Gain", -3.0f},
                                                              {"bell3500Gain", 2.0f},
                                                              {"highShelfGain", -6.0f}}};
    for (const auto& [id, dB] : gains)
        processor.apvts.getParameter(id)->setValueNotifyingHost(
            processor.apvts.getParameterRange(id).convertTo0to1(dB));

    // Fresh noise in every block, as a host would hand over; the copy is part of the measured time
    // but costs well under one per cent of it.
    juce::AudioBuffer<float> input(2, blockSize);
    juce::Random random(1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample(channel, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSize / sampleRate,
                           benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(stereoProcessBlock)->Arg(64)->Arg(512);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
