// The equaliser's audio path: band shapes, dither, channel handling, bit-exactness against
// JUCE's own coefficient makers, allocation-free processing and recovery from non-finite input.
#include "AllocationCounter.h"
#include "OndrelTestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <functional>
#include <thread>

using ondrel::test::bandIds;
using ondrel::test::PreparedOndrel;

namespace
{
constexpr double rate = 48000.0;
constexpr float twoToMinus22 = 1.0f / 4194304.0f;

juce::AudioBuffer<float> noiseBlock(int numChannels, int numSamples, juce::Random& random)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Gain in dB that `process` applies to a sine of the given frequency, from its steady state: two
// seconds of sine in 512-sample blocks, the second second analysed at that frequency.
double measuredGainDb(const std::function<void(juce::AudioBuffer<float>&)>& process,
                      double frequency, double sampleRate = rate)
{
    constexpr int blockSize = 512;
    const int total = 2 * static_cast<int>(sampleRate);
    const int analysedFrom = total / 2;
    std::complex<double> in, out;

    for (int start = 0; start < total; start += blockSize)
    {
        juce::AudioBuffer<float> buffer(1, blockSize);
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample(0, i,
                             0.25f * (float)std::sin(juce::MathConstants<double>::twoPi *
                                                     frequency * (start + i) / sampleRate));
        juce::AudioBuffer<float> input(buffer);
        process(buffer);

        for (int i = 0; i < blockSize; ++i)
            if (start + i >= analysedFrom)
            {
                const auto phase = std::polar(1.0, -juce::MathConstants<double>::twoPi * frequency *
                                                       (start + i) / sampleRate);
                in += (double)input.getSample(0, i) * phase;
                out += (double)buffer.getSample(0, i) * phase;
            }
    }

    return 20.0 * std::log10(std::abs(out) / std::abs(in));
}

double measuredGainDb(PreparedOndrel& ondrel, double frequency, double sampleRate = rate)
{
    return measuredGainDb([&ondrel](juce::AudioBuffer<float>& buffer) { ondrel.process(buffer); },
                          frequency, sampleRate);
}

// The equaliser of one channel computed the plain way: the dither from a juce::Random with the
// channel's seed, then four coefficient objects made by JUCE's makers in every block and copied
// into a chain of JUCE's own filters.
struct ReferenceChannel
{
    ReferenceChannel(juce::int64 seed, double rateToUse) : dither(seed), sampleRate(rateToUse)
    {
        chain.reset();
    }

    void process(float* samples, int numSamples, const std::array<float, 4>& gainsDb)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto r1 = dither.nextFloat();
            const auto r2 = dither.nextFloat();
            samples[i] = samples[i] + ((2.0f * r1 - 1.0f) - (2.0f * r2 - 1.0f)) * 0x1p-23f;
        }

        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        const auto g = [&gainsDb](int band)
        { return juce::Decibels::decibelsToGain(gainsDb[(size_t)band]); };
        const auto lowShelf = Coefficients::makeLowShelf(sampleRate, 100.0f, 0.3f, g(0));
        const auto lowMid = Coefficients::makePeakFilter(sampleRate, 500.0f, 0.3f, g(1));
        const auto highMid = Coefficients::makePeakFilter(sampleRate, 3500.0f, 0.3f, g(2));
        const auto highShelf = Coefficients::makeHighShelf(sampleRate, 9000.0f, 0.3f, g(3));
        *chain.get<0>().coefficients = *lowShelf;
        *chain.get<1>().coefficients = *lowMid;
        *chain.get<2>().coefficients = *highMid;
        *chain.get<3>().coefficients = *highShelf;

        juce::dsp::AudioBlock<float> block(&samples, 1, (size_t)numSamples);
        chain.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    juce::dsp::ProcessorChain<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>,
                              juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Filter<float>>
        chain;
    juce::Random dither;
    double sampleRate;
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

struct Block
{
    int numSamples;
    std::array<float, 4> gainsDb;
    bool silent = false;
};
} // namespace

TEST(OndrelResponse, MeasuredSinesFollowTheBandShapes)
{
    struct Case
    {
        const char* id;
        float gainDb;
        double frequency;
        double expectedDb;
        double tolerance;
    };
    const Case cases[] = {
        {"lowShelfGain", 9.0f, 100.0, 4.5, 0.02}, // half the shelf gain at the corner
        {"lowShelfGain", 9.0f, 20.0, 7.8, 0.1},    {"lowShelfGain", 9.0f, 5000.0, 0.0, 0.05},
        {"bell500Gain", -9.0f, 500.0, -9.0, 0.02}, {"bell500Gain", -9.0f, 50.0, -1.0, 0.1},
        {"bell3500Gain", 9.0f, 3500.0, 9.0, 0.02}, {"highShelfGain", -9.0f, 9000.0, -4.5, 0.02},
    };

    for (const auto& c : cases)
    {
        PreparedOndrel ondrel(1);
        ondrel.setGain(c.id, c.gainDb);
        EXPECT_NEAR(measuredGainDb(ondrel, c.frequency), c.expectedDb, c.tolerance)
            << c.id << " at " << c.gainDb << " dB, " << c.frequency << " Hz";
    }
}

TEST(OndrelResponse, FlatAtZeroDecibelsApartFromDither)
{
    PreparedOndrel ondrel;
    juce::Random random(7);

    // At 0 dB each filter's coefficients cancel to within a rounding of their normalisation, so
    // full-scale music comes out as it went in plus the dither, give or take a few float
    // roundings: about a hundred-thousandth of a decibel.
    constexpr float fewRoundings = 0x1p-20f;
    float largestDifference = 0.0f;

    for (int block = 0; block < 64; ++block)
    {
        auto buffer = noiseBlock(2, 512, random);
        const auto input = buffer;
        ondrel.process(buffer);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                largestDifference =
                    std::max(largestDifference,
                             std::abs(buffer.getSample(channel, i) - input.getSample(channel, i)));
    }
    EXPECT_LT(largestDifference, twoToMinus22 + fewRoundings);

    PreparedOndrel fresh;
    juce::AudioBuffer<float> silence(2, 4096);
    silence.clear();
    fresh.process(silence);
    int nonZero = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < silence.getNumSamples(); ++i)
        {
            ASSERT_LT(std::abs(silence.getSample(channel, i)), twoToMinus22);
            nonZero += silence.getSample(channel, i) != 0.0f ? 1 : 0;
        }
    EXPECT_GT(nonZero, 2 * 4096 * 99 / 100) << "silence in must give noise out";
}

// Each channel's output must be, bit for bit, its own time-seeded dither followed by filters
// with JUCE's makers' coefficients, through gain changes, odd block sizes and silence (where the
// filters' state runs down to their snapping threshold), at common rates down to the lowest one
// that holds every band, in stereo and in mono (whose lone generator runs on its own); and the
// processor must not touch the heap to do it.
TEST(OndrelSignalPath, MatchesJuceMakersBitForBitWithoutAllocating)
{
    const Block blocks[] = {
        {512, {0.0f, 0.0f, 0.0f, 0.0f}},        {512, {9.0f, -9.0f, 4.5f, -3.0f}},
        {64, {9.0f, -9.0f, 4.5f, -3.0f}},       {1, {-6.0f, 2.5f, 9.0f, 8.99f}},
        {300, {-6.0f, 2.5f, 9.0f, 8.99f}},      {512, {9.0f, -9.0f, 4.5f, -3.0f}},
        {128, {0.01f, -0.01f, -9.0f, 9.0f}},    {512, {0.0f, 0.0f, 0.0f, 0.0f}},
        {4096, {3.0f, 3.0f, 3.0f, 3.0f}, true}, {512, {3.0f, 3.0f, 3.0f, 3.0f}},
    };

    const std::pair<int, double> layouts[] = {
        {2, 48000.0}, {2, 44100.0}, {2, 22050.0}, {1, 48000.0}};

    for (const auto& [numChannels, sampleRate] : layouts)
    {
        const auto before = juce::Time::currentTimeMillis();
        PreparedOndrel ondrel(numChannels, sampleRate, 4096); // the largest block below
        const auto after = juce::Time::currentTimeMillis();

        juce::Random random(11);
        std::vector<juce::AudioBuffer<float>> inputs, outputs;
        std::vector<std::array<float, 4>> gainsHeld;
        long processorAllocations = 0;

        for (const auto& block : blocks)
        {
            gainsHeld.emplace_back();
            for (int band = 0; band < 4; ++band)
                ondrel.setGain(bandIds[(size_t)band], block.gainsDb[(size_t)band]);
            // The reference takes the gains as the parameters hold them, on their 0.01 dB grid.
            for (int band = 0; band < 4; ++band)
                gainsHeld.back()[(size_t)band] = ondrel.gain(bandIds[(size_t)band]);

            inputs.push_back(noiseBlock(numChannels, block.numSamples, random));
            if (block.silent)
                inputs.back().clear();
            outputs.push_back(inputs.back());
            {
                ondrel::test::AllocationCounter counter;
                ondrel.process(outputs.back());
                processorAllocations += counter.count();
            }
        }

        EXPECT_EQ(processorAllocations, 0) << sampleRate << " Hz";

        for (int channel = 0; channel < numChannels; ++channel)
        {
            bool matched = false;
            long referenceAllocations = 0;

            for (auto seed = before + 1000 * channel; seed <= after + 1000 * channel && !matched;
                 ++seed)
            {
                ReferenceChannel reference(seed, sampleRate);
                matched = true;

                for (size_t b = 0; b < std::size(blocks) && matched; ++b)
                {
                    std::vector<float> expected(inputs[b].getReadPointer(channel),
                                                inputs[b].getReadPointer(channel) +
                                                    blocks[b].numSamples);
                    ondrel::test::AllocationCounter counter;
                    reference.process(expected.data(), blocks[b].numSamples, gainsHeld[b]);
                    referenceAllocations += counter.count();

                    for (int i = 0; i < blocks[b].numSamples && matched; ++i)
                        matched = sameBits(expected[(size_t)i], outputs[b].getSample(channel, i));
                }
            }

            EXPECT_TRUE(matched) << numChannels << " channels at " << sampleRate << " Hz, channel "
                                 << channel;
            EXPECT_GT(referenceAllocations, 0) << "the allocation counter sees nothing";
        }
    }
}

// At 8 kHz JUCE's maker turns the 9 kHz shelf into its alias, a shelf at 1 kHz, which the band
// follows: +9 dB gives half the shelf gain at 1 kHz, as a plain JUCE filter with the maker's
// coefficients does.
TEST(OndrelSignalPath, AliasedShelfFollowsTheMaker)
{
    constexpr double lowRate = 8000.0;
    constexpr float highDb = 9.0f;
    PreparedOndrel ondrel(1, lowRate);
    ondrel.setGain("highShelfGain", highDb);

    juce::dsp::IIR::Filter<float> plain(juce::dsp::IIR::Coefficients<float>::makeHighShelf(
        lowRate, 9000.0f, 0.3f, juce::Decibels::decibelsToGain(highDb)));
    const auto plainGainDb = measuredGainDb(
        [&plain](juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block(buffer);
            plain.process(juce::dsp::ProcessContextReplacing<float>(block));
        },
        1000.0, lowRate);

    EXPECT_NEAR(plainGainDb, 4.5, 0.05);
    EXPECT_NEAR(measuredGainDb(ondrel, 1000.0, lowRate), plainGainDb, 0.001);
}

// Where the maker's coefficients put a pole on or outside the unit circle (the 9 kHz shelf at
// 11025, 16000 and 18000 Hz) the output would run away to infinity within a block, whatever the
// gain. That band stays flat there; the others still filter.
TEST(OndrelSignalPath, BandTheMakerMakesUnstableStaysFlat)
{
    const auto run = [](double sampleRate, float highDb, float lowDb = 6.0f)
    {
        PreparedOndrel ondrel(1, sampleRate);
        ondrel.setGain("lowShelfGain", lowDb);
        ondrel.setGain("highShelfGain", highDb);
        juce::Random random(17);
        std::vector<float> output;

        for (int block = 0; block < 20; ++block)
        {
            // Between 4 and 8 (4 itself excluded) a float's spacing is 2^-21: the dither, below
            // 2^-22, rounds away.
            juce::AudioBuffer<float> buffer(1, 512);
            for (int i = 0; i < 512; ++i)
                buffer.setSample(
                    0, i, (random.nextBool() ? 1.0f : -1.0f) * (4.5f + 3.0f * random.nextFloat()));
            ondrel.process(buffer);
            output.insert(output.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        }
        return output;
    };

    for (const auto sampleRate : {11025.0, 16000.0, 18000.0})
    {
        const auto flat = run(sampleRate, 0.0f);
        for (const auto sample : flat)
            ASSERT_LT(std::abs(sample), 64.0f) << sampleRate << " Hz";

        for (const auto highDb : {-9.0f, -3.0f, 3.0f, 9.0f})
            EXPECT_EQ(run(sampleRate, highDb), flat) << sampleRate << " Hz, HIGH " << highDb;
        EXPECT_NE(run(sampleRate, 0.0f, 0.0f), flat) << sampleRate << " Hz: LOW has no effect";
    }
}

// A block longer than the prepared size, which a host promised not to send, sounds exactly as
// the same audio sent in blocks of the prepared size: the filters' state is snapped to zero at the
// same places, which shows once silence has run it down to the snapping threshold.
TEST(OndrelSignalPath, OversizedBlockIsProcessedAsPreparedSizeBlocks)
{
    constexpr int prepared = 64;
    constexpr int total = 4096;
    PreparedOndrel whole(2, rate, prepared), pieces(2, rate, prepared);

    // The same dither in both: each generator is seeded from the clock's milliseconds.
    auto sameSeeds = false;
    for (int attempt = 0; attempt < 100 && !sameSeeds; ++attempt)
    {
        const auto before = juce::Time::currentTimeMillis();
        whole.processor.prepareToPlay(rate, prepared);
        pieces.processor.prepareToPlay(rate, prepared);
        sameSeeds = juce::Time::currentTimeMillis() == before;
    }
    ASSERT_TRUE(sameSeeds);

    for (const auto& id : bandIds)
    {
        whole.setGain(id, 9.0f);
        pieces.setGain(id, 9.0f);
    }

    juce::Random random(23);
    auto big = noiseBlock(2, total, random);
    for (int channel = 0; channel < 2; ++channel)
        big.clear(channel, 256, total - 256);
    auto split = big;

    whole.process(big);
    for (int start = 0; start < total; start += prepared)
    {
        juce::AudioBuffer<float> piece(split.getArrayOfWritePointers(), 2, start, prepared);
        pieces.process(piece);
    }

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(std::memcmp(big.getReadPointer(channel), split.getReadPointer(channel),
                              total * sizeof(float)),
                  0)
            << "channel " << channel;
}

TEST(OndrelSignalPath, EveryPreparationReseedsTheDither)
{
    PreparedOndrel ondrel;
    const auto silentBlock = [&ondrel]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        ondrel.process(buffer);
        return buffer;
    };

    const auto first = silentBlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ondrel.processor.prepareToPlay(rate, 512);
    const auto second = silentBlock();

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NE(std::memcmp(first.getReadPointer(channel), second.getReadPointer(channel),
                              256 * sizeof(float)),
                  0)
            << "channel " << channel;
    EXPECT_NE(std::memcmp(second.getReadPointer(0), second.getReadPointer(1), 256 * sizeof(float)),
              0)
        << "the two channels share one noise sequence";
}

// A host may prepare the equaliser again at any time, at the same rate or another: it then
// filters from a clean state with the gains as they stand, exactly like a freshly prepared one.
TEST(OndrelSignalPath, PreparingAgainStartsAfreshWithTheCurrentGains)
{
    // Between 4 and 8 (4 itself excluded) the dither rounds away, so the two noise sequences do
    // not matter.
    juce::AudioBuffer<float> loud(2, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            loud.setSample(channel, i,
                           ((i + channel) % 3 == 0 ? -1.0f : 1.0f) * (4.5f + (i % 7) * 0.5f));
    const std::array<float, 4> gainsDb{9.0f, -6.0f, 4.5f, -3.0f};

    for (const auto secondRate : {48000.0, 44100.0})
    {
        PreparedOndrel ondrel(2, 48000.0), fresh(2, secondRate);
        for (size_t band = 0; band < 4; ++band)
        {
            ondrel.setGain(bandIds[band], gainsDb[band]);
            fresh.setGain(bandIds[band], gainsDb[band]);
        }

        auto first = loud;
        ondrel.process(first);
        ondrel.processor.setRateAndBufferSizeDetails(secondRate, 512);
        ondrel.processor.prepareToPlay(secondRate, 512);

        auto again = loud, expected = loud;
        ondrel.process(again);
        fresh.process(expected);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(std::memcmp(again.getReadPointer(channel), expected.getReadPointer(channel),
                                  512 * sizeof(float)),
                      0)
                << secondRate << " Hz, channel " << channel;
    }
}

// Channels that have a chain get filtered and dithered; channels beyond them pass bit for bit.
TEST(OndrelSignalPath, ChannelsWithoutChainPassUntouched)
{
    struct Case
    {
        int preparedChannels;
        int bufferChannels;
    };
    const Case cases[] = {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 6}};

    for (const auto& c : cases)
    {
        PreparedOndrel ondrel(c.preparedChannels);
        ondrel.setGain("bell3500Gain", 6.0f);
        juce::Random random(3);
        auto buffer = noiseBlock(c.bufferChannels, 512, random);
        const auto input = buffer;
        ondrel.process(buffer);

        for (int channel = 0; channel < c.bufferChannels; ++channel)
        {
            const auto same = std::memcmp(buffer.getReadPointer(channel),
                                          input.getReadPointer(channel), 512 * sizeof(float)) == 0;
            EXPECT_EQ(same, channel >= c.preparedChannels)
                << c.preparedChannels << " chains, " << c.bufferChannels << " channels: channel "
                << channel;
        }
    }
}

TEST(OndrelSignalPath, UnpreparedProcessorLeavesAudioAlone)
{
    OndrelAudioProcessor processor;
    juce::Random random(5);
    auto buffer = noiseBlock(2, 512, random);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(std::memcmp(buffer.getReadPointer(channel), input.getReadPointer(channel),
                              512 * sizeof(float)),
                  0);
}

// With fewer channels than chains the idle chain keeps its state: its channel carries on in the
// next block exactly as if the short block had never been.
TEST(OndrelSignalPath, IdleChainKeepsItsState)
{
    const auto run = [](bool withShortBlock)
    {
        PreparedOndrel ondrel;
        ondrel.setGain("lowShelfGain", 9.0f);
        // Between 4 and 8 (4 itself excluded) the dither rounds away.
        juce::AudioBuffer<float> buffer(2, 512);
        for (int i = 0; i < 512; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample(channel, i, (i % 3 == 0 ? -1.0f : 1.0f) * (4.5f + (i % 7) * 0.5f));
        const auto input = buffer;
        ondrel.process(buffer);

        if (withShortBlock)
        {
            juce::AudioBuffer<float> mono(1, 512);
            mono.copyFrom(0, 0, input, 0, 0, 512);
            ondrel.process(mono);
        }

        buffer = input;
        ondrel.process(buffer);
        return buffer;
    };

    const auto withShort = run(true);
    const auto without = run(false);
    EXPECT_EQ(
        std::memcmp(withShort.getReadPointer(1), without.getReadPointer(1), 512 * sizeof(float)),
        0);
    EXPECT_NE(
        std::memcmp(withShort.getReadPointer(0), without.getReadPointer(0), 512 * sizeof(float)),
        0);
}

// A NaN or an infinity in the input must not stay in the filters: once the input is finite again
// the next block is what a freshly prepared equaliser gives for it.
TEST(OndrelSignalPath, RecoversFromNonFiniteInput)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const int positions[] = {0, 200, 511};

    for (const auto value : values)
        for (const auto position : positions)
        {
            PreparedOndrel poisoned, fresh;
            for (int band = 0; band < 4; ++band)
            {
                poisoned.setGain(bandIds[(size_t)band], band % 2 == 0 ? 9.0f : -6.0f);
                fresh.setGain(bandIds[(size_t)band], band % 2 == 0 ? 9.0f : -6.0f);
            }

            juce::Random random(13);
            auto bad = noiseBlock(2, 512, random);
            bad.setSample(0, position, value);
            poisoned.process(bad);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE(std::isfinite(bad.getSample(ch, i)))
                        << value << " at " << position << " left channel " << ch << " sample " << i
                        << " non-finite";

            for (int block = 0; block < 4; ++block)
            {
                auto buffer = noiseBlock(2, 512, random);
                auto reference = buffer;
                poisoned.process(buffer);
                fresh.process(reference);

                for (int i = 0; i < 512; ++i)
                    ASSERT_NEAR(buffer.getSample(0, i), reference.getSample(0, i), 1.0e-4f)
                        << value << " at " << position << ", block " << block << ", sample " << i;
            }
        }
}
