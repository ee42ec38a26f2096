#include "kestrum/KestrumAudioProcessor.h"

#include "kestrum/KestrumAudioProcessorEditor.h"

#include "common/DecibelRange.h"
#include "common/PreparedSizePieces.h"
#include "common/StateBlockGuard.h"
#include "common/StoreStateCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The framework reads typed text with getFloatValue, which turns "nan" into a value that the
// range limits let through; a slider showing it re-posts its own change message for good. Such
// text counts as text without a number. The texts the parameters show stay the framework's.
juce::AudioParameterFloatAttributes readsNotANumberAsNoNumber()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction(
        [](const juce::String& text)
        {
            const auto value = text.getFloatValue();
            return std::isnan(value) ? 0.0f : value;
        });
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{"inputGain", 0}, "Input Gain", quorbell::decibelRange(0.0f, 24.0f), 0.0f,
        readsNotANumberAsNoNumber()));
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{"outputGain", 0}, "Output Gain", quorbell::decibelRange(-24.0f, 0.0f),
        0.0f, readsNotANumberAsNoNumber()));
    return layout;
}

float decibelsToGain(std::atomic<float>* decibels)
{
    return std::pow(10.0f, decibels->load(std::memory_order_relaxed) / 20.0f);
}

// One envelope of the limiter: instant attack down to the gain the sample needs, release back
// towards it by the block's coefficient. The deepest need of a block is kept as the smallest
// target; the reduction in dB is a monotonic function of it, so one logarithm per block gives
// the same figure as one per sample.
struct GainLaw
{
    float ceiling;
    float releaseCoefficient;

    float apply(float sample, float& envelope, float& smallestTarget) const noexcept
    {
        const auto magnitude = std::abs(sample);
        auto target = 1.0f;
        if (magnitude > ceiling)
        {
            target = ceiling / magnitude;
            smallestTarget = std::min(smallestTarget, target);
        }

        if (envelope > target)
            envelope = target;
        else
            envelope = (envelope - target) * releaseCoefficient + target;

        return sample * envelope;
    }
};

float reductionDb(float smallestTarget)
{
    return smallestTarget < 1.0f ? -20.0f * std::log10(smallestTarget) : 0.0f;
}
} // namespace

KestrumAudioProcessor::KestrumAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMS", createParameterLayout())
{
    // The exclusive-or keeps the engines apart even if the device repeats itself.
    std::random_device device;
    ditherEngines[0].seed(device());
    ditherEngines[1].seed(device() ^ 0xAAAAAAAAu);
}

KestrumAudioProcessor::~KestrumAudioProcessor() = default;

const juce::String KestrumAudioProcessor::getName() const
{
    return "Kestrum";
}

void KestrumAudioProcessor::prepareToPlay(double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    preparedBlockSize = std::max(samplesPerBlock, 0);
    oversampling.initProcessing(static_cast<size_t>(preparedBlockSize));
    oversampling.reset();
    releaseCoefficient = 0.0f;
}

void KestrumAudioProcessor::releaseResources() {}

void KestrumAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Until prepared the oversampler has no buffers to work in: pass the audio through.
    if (preparedBlockSize == 0 || buffer.getNumChannels() == 0)
        return;

    // A longer block would overrun the oversampler's buffers.
    quorbell::processInPreparedSizePieces(buffer, preparedBlockSize,
                                          [this](auto& piece) { processPreparedBlock(piece); });
}

void KestrumAudioProcessor::processPreparedBlock(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto stereo = numChannels >= 2;
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Dither, and feed the release analysers with the dithered host-rate input.
    if (stereo)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            channels[0][i] = ditherSample(channels[0][i], 0);
            channels[1][i] = ditherSample(channels[1][i], 1);
            releaseAnalysers[0].pushSample(channels[0][i]);
            releaseAnalysers[1].pushSample(channels[1][i]);
        }
        for (int c = 2; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = ditherSample(channels[c][i], c % 2);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            channels[0][i] = ditherSample(channels[0][i], 0);
            releaseAnalysers[0].pushSample(channels[0][i]);
        }
    }

    const auto leftTime = releaseAnalysers[0].getReleaseTimeMs();
    const auto rightTime = stereo ? releaseAnalysers[1].getReleaseTimeMs() : leftTime;
    releaseTimeMs = std::min(leftTime, rightTime);
    releaseCoefficient =
        releaseTimeMs > 0.0f
            ? std::exp(-1.0f / (static_cast<float>(sampleRate) * (releaseTimeMs / 1000.0f)))
            : 0.0f;

    // An empty block has nothing for the oversampler, which must not be given one: the envelopes
    // stay as they are and no reduction was needed.
    if (numSamples == 0)
    {
        gainReductionDb.store(0.0f, std::memory_order_relaxed);
        return;
    }

    juce::dsp::AudioBlock<float> hostBlock(channels, stereo ? 2u : 1u,
                                           static_cast<size_t>(numSamples));
    const auto upsampled = oversampling.processSamplesUp(hostBlock);

    const auto inputGain = decibelsToGain(apvts.getRawParameterValue("inputGain"));
    const auto outputGain = decibelsToGain(apvts.getRawParameterValue("outputGain"));
    const GainLaw law{limiterCeiling, releaseCoefficient};

    auto* const left = upsampled.getChannelPointer(0);
    auto* const right = stereo ? upsampled.getChannelPointer(1) : left;
    const auto n = upsampled.getNumSamples();

    auto smallestMidTarget = 1.0f;
    auto smallestSideTarget = 1.0f;
    auto smallestStereoTarget = 1.0f;

    // Both stages, the output gain and the clip in one pass: every sample meets the same
    // operations in the same order as stage by stage, without scratch buffers.
    for (size_t i = 0; i < n; ++i)
    {
        const auto l = left[i] * inputGain;
        const auto r = stereo ? right[i] * inputGain : l;

        const auto mid = law.apply((l + r) * 0.5f, midGain, smallestMidTarget);
        const auto side = law.apply((l - r) * 0.5f, sideGain, smallestSideTarget);

        const auto limitedLeft = law.apply(mid + side, leftGain, smallestStereoTarget);
        const auto limitedRight = law.apply(mid - side, rightGain, smallestStereoTarget);

        left[i] = std::clamp(outputGain * limitedLeft, -1.0f, 1.0f);
        if (stereo)
            right[i] = std::clamp(outputGain * limitedRight, -1.0f, 1.0f);
    }

    oversampling.processSamplesDown(hostBlock);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = std::clamp(channels[c][i], -1.0f, 1.0f);

    const auto stageOne = std::max(reductionDb(smallestMidTarget), reductionDb(smallestSideTarget));
    // Never NaN: a target only falls below 1 through a comparison that a NaN sample fails, so
    // both reductions lie in [0, +inf]; an infinite need shows as the top of the range.
    const auto total = stageOne + reductionDb(smallestStereoTarget);
    gainReductionDb.store(std::clamp(total, 0.0f, 10.0f), std::memory_order_relaxed);
}

float KestrumAudioProcessor::ditherSample(float sample, int engineIndex) noexcept
{
    if (!ditherEnabled)
        return sample;

    auto& engine = ditherEngines[static_cast<size_t>(engineIndex)];
    auto& distribution = ditherDistributions[static_cast<size_t>(engineIndex)];
    const auto r1 = distribution(engine);
    const auto r2 = distribution(engine);

    // A NaN would poison the oversampling filters for good: it is silenced. An infinity is a value
    // beyond the range like any other and ends up at the nearest end of it.
    const auto numberSample = std::isnan(sample) ? 0.0f : sample;

    // Triangular noise of up to half a 24-bit step, then requantise to 24-bit steps.
    const auto scaled = ((r2 + r1) * 0.5f * 0.5f * 0x1p-23f + numberSample) * 8388608.0f;
    const auto quantised = std::clamp(std::round(scaled), -8388608.0f, 8388607.0f);
    return quantised * 0x1p-23f;
}

double KestrumAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool KestrumAudioProcessor::acceptsMidi() const
{
    return false;
}
bool KestrumAudioProcessor::producesMidi() const
{
    return false;
}
bool KestrumAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* KestrumAudioProcessor::createEditor()
{
    return new KestrumAudioProcessorEditor(*this);
}

bool KestrumAudioProcessor::hasEditor() const
{
    return true;
}
int KestrumAudioProcessor::getNumPrograms()
{
    return 1;
}
int KestrumAudioProcessor::getCurrentProgram()
{
    return 0;
}
void KestrumAudioProcessor::setCurrentProgram(int) {}
const juce::String KestrumAudioProcessor::getProgramName(int)
{
    return {};
}
void KestrumAudioProcessor::changeProgramName(int, const juce::String&) {}

void KestrumAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void KestrumAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (!quorbell::StateBlockGuard::admits(
            data, sizeInBytes, quorbell::StateBlockGuard::Names::xmlNamesEachAttributeOnce))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType().toString()))
        return;

    auto newState = juce::ValueTree::fromXml(*xml);

    for (const auto* parameterId : {"inputGain", "outputGain"})
    {
        auto named = false;
        for (auto child : newState)
        {
            if (child.getProperty("id").toString() != parameterId)
                continue;
            named = true;

            // A value that is not a number counts as no value, which means the default; the
            // store's tree then holds what the parameter holds, and the next save reads back.
            if (child.hasProperty("value") &&
                std::isnan(static_cast<float>(child.getProperty("value"))))
            {
                const auto* parameter = apvts.getParameter(parameterId);
                child.setProperty("value", parameter->convertFrom0to1(parameter->getDefaultValue()),
                                  nullptr);
            }
        }

        // The store would reset a parameter the document does not name to its default; a missing
        // parameter keeps its current value instead.
        if (!named)
            newState.appendChild(
                juce::ValueTree("PARAM", {{"id", parameterId},
                                          {"value", apvts.getRawParameterValue(parameterId)
                                                        ->load(std::memory_order_relaxed)}}),
                nullptr);
    }

    if (!quorbell::settleAndCheckSave(apvts, newState))
        return;

    apvts.replaceState(newState);
}

bool KestrumAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrumAudioProcessor();
}
