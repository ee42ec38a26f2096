#include "ondrel/OndrelAudioProcessor.h"

#include "ondrel/PluginEditor.h"

#include "common/DecibelRange.h"
#include "common/PreparedSizePieces.h"
#include "common/StateBlockGuard.h"
#include "common/StoreStateCheck.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using CoefficientMakers = juce::dsp::IIR::ArrayCoefficients<float>;

enum class Shape
{
    lowShelf,
    peak,
    highShelf
};

struct Band
{
    const char* parameterId;
    const char* name;
    float frequency;
    Shape shape;
};

// The four bands in chain order, which is also the order in which the host lists their gains.
constexpr std::array<Band, 4> bands{{{"lowShelfGain", "LOW", 100.0f, Shape::lowShelf},
                                     {"bell500Gain", "Low-Mid", 500.0f, Shape::peak},
                                     {"bell3500Gain", "High-Mid", 3500.0f, Shape::peak},
                                     {"highShelfGain", "HIGH", 9000.0f, Shape::highShelf}}};
constexpr float bandQ = 0.3f;

// Whether a section's coefficients are finite and both poles, the roots of z^2 + a1 z + a2, lie
// strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
bool isStable(const FilterChain::Coefficients& c)
{
    for (const auto value : {c.b0, c.b1, c.b2, c.a1, c.a2})
        if (!std::isfinite(value))
            return false;

    const auto a1 = (double)c.a1;
    const auto a2 = (double)c.a2;
    return std::abs(a2) < 1.0 && std::abs(a1) < 1.0 + a2;
}

// One band's coefficients exactly as JUCE's coefficient makers compute them and its coefficient
// objects then hold them: the maker's unnormalised (b0, b1, b2, a0, a1, a2) divided by a0.
FilterChain::Coefficients makeBand(const Band& band, double sampleRate, float gainFactor)
{
    const auto values =
        band.shape == Shape::lowShelf
            ? CoefficientMakers::makeLowShelf(sampleRate, band.frequency, bandQ, gainFactor)
        : band.shape == Shape::highShelf
            ? CoefficientMakers::makeHighShelf(sampleRate, band.frequency, bandQ, gainFactor)
            : CoefficientMakers::makePeakFilter(sampleRate, band.frequency, bandQ, gainFactor);

    const auto a0Inverse = values[3] != 0.0f ? 1.0f / values[3] : 0.0f;
    const FilterChain::Coefficients section{values[0] * a0Inverse, values[1] * a0Inverse,
                                            values[2] * a0Inverse, values[4] * a0Inverse,
                                            values[5] * a0Inverse};

    // Above half the rate the makers work with the aliased frequency. Where that still gives a
    // filter (the 9 kHz shelf at 8 kHz acts as a 1 kHz one) it is used as it is; where it puts a
    // pole on or outside the unit circle (the 9 kHz shelf at 16 kHz) the output would run away to
    // infinity within a block, and the band stays flat instead.
    return isStable(section) ? section : FilterChain::Coefficients{};
}

// The dither draws juce::Random's numbers without a call per draw: the same 48-bit generator,
// seed' = (seed * 0x5deece66d + 11) mod 2^48, with the seed held in a register. The second draw
// of a sample comes from the generator's two-step form, so it does not wait for the first.
constexpr juce::uint64 oneStepMultiplier = 0x5deece66dULL;
constexpr juce::uint64 oneStepIncrement = 11;
constexpr juce::uint64 twoStepMultiplier = 0xbb20b4600a69ULL; // 0x5deece66d^2 mod 2^48
constexpr juce::uint64 twoStepIncrement = 0x40942de6baULL;    // (0x5deece66d + 1) * 11
constexpr juce::uint64 seedMask = 0xffffffffffffULL;
constexpr float ditherScale = 0x1p-23f;

// juce::Random::nextFloat's mapping of a new seed to [0, 1).
float unitFloat(juce::uint64 seed)
{
    const auto result = static_cast<float>(static_cast<juce::uint32>(seed >> 16)) /
                        (static_cast<float>(std::numeric_limits<juce::uint32>::max()) + 1.0f);
    return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
}

// Adds the dither to N channels at once: their generators run side by side.
template <size_t N>
void addDither(const std::array<float*, N>& channels,
               const std::array<juce::Random*, N>& generators, int numSamples)
{
    std::array<juce::uint64, N> seeds{};
    for (size_t k = 0; k < N; ++k)
        seeds[k] = static_cast<juce::uint64>(generators[k]->getSeed());

    for (int i = 0; i < numSamples; ++i)
        for (size_t k = 0; k < N; ++k)
        {
            const auto r1 = unitFloat((seeds[k] * oneStepMultiplier + oneStepIncrement) & seedMask);
            seeds[k] = (seeds[k] * twoStepMultiplier + twoStepIncrement) & seedMask;
            const auto r2 = unitFloat(seeds[k]);
            channels[k][i] =
                channels[k][i] + ((2.0f * r1 - 1.0f) - (2.0f * r2 - 1.0f)) * ditherScale;
        }

    for (size_t k = 0; k < N; ++k)
        generators[k]->setSeed(static_cast<juce::int64>(seeds[k]));
}

// A host may ask for the value of a typed text. One that reads as no finite number ("nan", "inf")
// has no gain to give, so it reads as NaN, which the range passes on and the host's request is
// refused for; the range would otherwise take infinity for its end.
juce::AudioParameterFloatAttributes readsOnlyFiniteNumbers()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction(
        [](const juce::String& text)
        {
            const auto value = text.getFloatValue();
            return std::isfinite(value) ? value : std::numeric_limits<float>::quiet_NaN();
        });
}

void silenceNonFinite(float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (!std::isfinite(samples[i]))
            samples[i] = 0.0f;
}
} // namespace

OndrelAudioProcessor::OndrelAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (int band = 0; band < numBands; ++band)
        gainsDb[(size_t)band] = apvts.getRawParameterValue(bands[(size_t)band].parameterId);
}

OndrelAudioProcessor::~OndrelAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OndrelAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& band : bands)
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{band.parameterId, 0}, band.name, quorbell::decibelRange(-9.0f, 9.0f),
            0.0f, readsOnlyFiniteNumbers()));
    return layout;
}

const juce::String OndrelAudioProcessor::getName() const
{
    return "Ondrel";
}

void OndrelAudioProcessor::prepareToPlay(double, int samplesPerBlock)
{
    preparedBlockSize = std::max(samplesPerBlock, 0);
    const auto numChannels = getTotalNumOutputChannels();
    filterChains.clear();
    filterChains.resize((size_t)numChannels);

    for (auto& chain : filterChains)
    {
        chain = std::make_unique<FilterChain>();
        chain->reset();
    }

    coefficientsMade = false;
    prepareDitherNoise(numChannels);
}

void OndrelAudioProcessor::prepareDitherNoise(int numChannels)
{
    ditherGenerators.clear();
    ditherGenerators.resize((size_t)numChannels);

    for (size_t channel = 0; channel < ditherGenerators.size(); ++channel)
        ditherGenerators[channel] = std::make_unique<juce::Random>(juce::Time::currentTimeMillis() +
                                                                   1000 * (juce::int64)channel);
}

void OndrelAudioProcessor::releaseResources() {}

void OndrelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    quorbell::processInPreparedSizePieces(buffer, preparedBlockSize,
                                          [this](auto& piece) { processPreparedBlock(piece); });
}

void OndrelAudioProcessor::processPreparedBlock(juce::AudioBuffer<float>& buffer)
{
    // Before the first prepare there is nothing to filter, and no rate to make coefficients for.
    if (filterChains.empty())
        return;

    const auto numFiltered = std::min((size_t)buffer.getNumChannels(), filterChains.size());
    const auto numSamples = buffer.getNumSamples();
    const auto channel = [&buffer](size_t index) { return buffer.getWritePointer((int)index); };

    addDitherNoise(buffer);
    updateCoefficients(getSampleRate());

    size_t ch = 0;

    for (; ch + 1 < numFiltered; ch += 2)
        FilterChain::processPair(*filterChains[ch], *filterChains[ch + 1], channel(ch),
                                 channel(ch + 1), numSamples);

    if (ch < numFiltered)
        filterChains[ch]->process(channel(ch), numSamples);

    // A NaN or an infinity would otherwise stay in the filters' state and silence or flood
    // every later block, and would poison whatever follows on the host's bus. Once one reaches a
    // filter, every later output of that block is one too, so the last sample tells (it also
    // tells when huge finite input has overflowed a filter): the faulty stretch leaves as
    // silence and the chain starts again from silence.
    for (ch = 0; ch < numFiltered && numSamples > 0; ++ch)
        if (!std::isfinite(channel(ch)[numSamples - 1]))
        {
            silenceNonFinite(channel(ch), numSamples);
            filterChains[ch]->reset();
        }
}

void OndrelAudioProcessor::updateCoefficients(double sampleRate)
{
    std::array<float, numBands> gains{};
    auto changed = !coefficientsMade || sampleRate != coefficientSampleRate;

    for (size_t band = 0; band < (size_t)numBands; ++band)
    {
        gains[band] = gainsDb[band]->load(std::memory_order_relaxed);
        changed = changed || gains[band] != coefficientGainsDb[band];
    }

    if (!changed)
        return;

    FilterChain::SectionCoefficients coefficients{};

    for (size_t band = 0; band < (size_t)numBands; ++band)
        coefficients[band] =
            makeBand(bands[band], sampleRate, juce::Decibels::decibelsToGain(gains[band]));

    for (auto& chain : filterChains)
        chain->setCoefficients(coefficients);

    coefficientGainsDb = gains;
    coefficientSampleRate = sampleRate;
    coefficientsMade = true;
}

void OndrelAudioProcessor::addDitherNoise(juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = std::min((size_t)buffer.getNumChannels(), ditherGenerators.size());
    const auto numSamples = buffer.getNumSamples();
    const auto channel = [&buffer](size_t index) { return buffer.getWritePointer((int)index); };
    size_t ch = 0;

    for (; ch + 1 < numChannels; ch += 2)
        addDither<2>({channel(ch), channel(ch + 1)},
                     {ditherGenerators[ch].get(), ditherGenerators[ch + 1].get()}, numSamples);

    if (ch < numChannels)
        addDither<1>({channel(ch)}, {ditherGenerators[ch].get()}, numSamples);
}

double OndrelAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool OndrelAudioProcessor::acceptsMidi() const
{
    return false;
}
bool OndrelAudioProcessor::producesMidi() const
{
    return false;
}
bool OndrelAudioProcessor::isMidiEffect() const
{
    return false;
}
juce::AudioProcessorEditor* OndrelAudioProcessor::createEditor()
{
    return new PluginEditor(*this);
}
bool OndrelAudioProcessor::hasEditor() const
{
    return true;
}
int OndrelAudioProcessor::getNumPrograms()
{
    return 1;
}
int OndrelAudioProcessor::getCurrentProgram()
{
    return 0;
}
void OndrelAudioProcessor::setCurrentProgram(int) {}
const juce::String OndrelAudioProcessor::getProgramName(int)
{
    return {};
}
void OndrelAudioProcessor::changeProgramName(int, const juce::String&) {}

void OndrelAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

void OndrelAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (!quorbell::StateBlockGuard::admits(
            data, sizeInBytes, quorbell::StateBlockGuard::Names::xmlNamesEachAttributeOnce))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml(*xml);

    // JUCE 7's store resets a parameter that the new tree does not name to its default; naming it
    // here with its current value keeps it as it is. Its range limits also let a value that is
    // not a number through to the filters; such a value counts as none, which means 0 dB.
    for (const auto& band : bands)
    {
        const auto* id = band.parameterId;
        auto named = false;

        for (auto child : state)
        {
            if (child.getProperty("id").toString() != id)
                continue;

            named = true;

            if (child.hasProperty("value") && std::isnan((float)child.getProperty("value")))
                child.setProperty("value", 0.0f, nullptr);
        }

        if (!named)
            state.appendChild(
                juce::ValueTree("PARAM",
                                {{"id", id}, {"value", apvts.getRawParameterValue(id)->load()}}),
                nullptr);
    }

    if (!quorbell::settleAndCheckSave(apvts, state))
        return;

    apvts.replaceState(state);
}

bool OndrelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet() != layouts.getMainOutputChannelSet())
        return false;

    if (layouts.getMainOutputChannelSet() == juce::AudioChannelSet::mono())
        return true;

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrelAudioProcessor();
}
