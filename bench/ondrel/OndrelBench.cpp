// Speed of the equaliser's stereo processBlock at 48 kHz. "xRealTime" is how many times faster
// than real time the processor runs: seconds of audio processed per second of processing.
//
// plainStereoBlock runs the same equaliser the plain way, for comparison on the same machine at
// the same moment: new coefficient objects from JUCE's makers in every block, copied into chains
// of JUCE's own filters, which run one channel at a time, and a juce::Random call per dither
// draw. filtersOnlyBlock runs nothing but those two chains of JUCE filters.
#include "ondrel/OndrelAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double sampleRate = 48000.0;
using JuceFilterChain =
    juce::dsp::ProcessorChain<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>,
                              juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>>;
const std::array<std::pair<const char*, float>, 4> gains{{{"lowShelfGain", 4.5f},
                                                          {"bell500Gain", -3.0f},
                                                          {"bell3500Gain", 2.0f},
                                                          {"highShelfGain", -6.0f}}};

juce::AudioBuffer<float> noise(int blockSize)
{
    juce::AudioBuffer<float> input(2, blockSize);
    juce::Random random(1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample(channel, i, random.nextFloat() - 0.5f);
    return input;
}

void reportRealTime(benchmark::State& state, int blockSize)
{
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSize / sampleRate,
                           benchmark::Counter::kIsRate);
}

void stereoProcessBlock(benchmark::State& state)
{
    const auto blockSize = static_cast<int>(state.range(0));
    OndrelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    // Every band away from 0 dB, as in a real mix.
    for (const auto& [id, dB] : gains)
        processor.apvts.getParameter(id)->setValueNotifyingHost(
            processor.apvts.getParameterRange(id).convertTo0to1(dB));

    // Fresh noise in every block, as a host would hand over; the copy is part of the measured
    // time but costs well under one per cent of it.
    const auto input = noise(blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportRealTime(state, blockSize);
}

void plainStereoBlock(benchmark::State& state)
{
    const auto blockSize = static_cast<int>(state.range(0));
    std::array<JuceFilterChain, 2> chains;
    std::array<juce::Random, 2> dither{juce::Random(1), juce::Random(1001)};
    const auto input = noise(blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = buffer.getWritePointer(channel);
            for (int i = 0; i < blockSize; ++i)
            {
                const auto r1 = dither[(size_t)channel].nextFloat();
                const auto r2 = dither[(size_t)channel].nextFloat();
                samples[i] = samples[i] + ((2.0f * r1 - 1.0f) - (2.0f * r2 - 1.0f)) * 0x1p-23f;
            }
        }

        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        const auto g = [](size_t band)
        { return juce::Decibels::decibelsToGain(gains[band].second); };
        const auto low = Coefficients::makeLowShelf(sampleRate, 100.0f, 0.3f, g(0));
        const auto lowMid = Coefficients::makePeakFilter(sampleRate, 500.0f, 0.3f, g(1));
        const auto highMid = Coefficients::makePeakFilter(sampleRate, 3500.0f, 0.3f, g(2));
        const auto high = Coefficients::makeHighShelf(sampleRate, 9000.0f, 0.3f, g(3));

        juce::dsp::AudioBlock<float> block(buffer);
        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto& chain = chains[channel];
            *chain.get<0>().coefficients = *low;
            *chain.get<1>().coefficients = *lowMid;
            *chain.get<2>().coefficients = *highMid;
            *chain.get<3>().coefficients = *high;
            auto channelBlock = block.getSingleChannelBlock(channel);
            chain.process(juce::dsp::ProcessContextReplacing<float>(channelBlock));
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportRealTime(state, blockSize);
}

void filtersOnlyBlock(benchmark::State& state)
{
    const auto blockSize = static_cast<int>(state.range(0));
    std::array<JuceFilterChain, 2> chains;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto g = [](size_t band) { return juce::Decibels::decibelsToGain(gains[band].second); };

    for (auto& chain : chains)
    {
        *chain.get<0>().coefficients = *Coefficients::makeLowShelf(sampleRate, 100.0f, 0.3f, g(0));
        *chain.get<1>().coefficients =
            *Coefficients::makePeakFilter(sampleRate, 500.0f, 0.3f, g(1));
        *chain.get<2>().coefficients =
            *Coefficients::makePeakFilter(sampleRate, 3500.0f, 0.3f, g(2));
        *chain.get<3>().coefficients =
            *Coefficients::makeHighShelf(sampleRate, 9000.0f, 0.3f, g(3));
        chain.reset();
    }

    const auto input = noise(blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        juce::dsp::AudioBlock<float> block(buffer);
        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto channelBlock = block.getSingleChannelBlock(channel);
            chains[channel].process(juce::dsp::ProcessContextReplacing<float>(channelBlock));
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportRealTime(state, blockSize);
}
} // namespace

BENCHMARK(stereoProcessBlock)->Arg(64)->Arg(512);
BENCHMARK(plainStereoBlock)->Arg(64)->Arg(512);
BENCHMARK(filtersOnlyBlock)->Arg(64)->Arg(512);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
