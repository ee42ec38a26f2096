#include "sorvane/SorvaneAudioProcessor.h"

#include "sorvane/SorvaneAudioProcessorEditor.h"

#include "common/PreparedSizePieces.h"
#include "common/StateBlockGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int oversamplingStages = 7; // 128 times the host rate
constexpr float kneeFactor = 3.98107f;
constexpr float quietLevel = 0.1f;
constexpr float quietOffsetDb = 6.0f;
constexpr float hissScale = 1.5849e-5f;

// Each first-order allpass section of the oversampler can raise a peak up to threefold (the sum
// of its impulse response), some 30000-fold through all seven stages, so finite input near the
// float limit overflows their states into infinities that then never leave. Input beyond this
// level (600 dB above full scale, where the clipper's output is flat anyway) is held at it, which
// keeps every state more than a thousand times below the float range.
constexpr float largestOversampledInput = 1.0e30f;

// tanh on [0, 2], the only range the knee evaluates it on: our own rational fit (odd degree 5
// over even degree 6), without branches so that the frame loop vectorises. The fit itself is
// within 4e-9 of tanh there; evaluated in float, with or without fused multiply-adds, it is within
// 2.4e-7 (5 ulp) of std::tanh.
inline float tanhOfKnee(float x) noexcept
{
    const float x2 = x * x;
    const float p = x * (1.0f + x2 * (0.120293987f + x2 * 0.00193496940f));
    const float q = 1.0f + x2 * (0.453627281f + x2 * (0.0198108345f + x2 * 8.80977184e-05f));
    return p / q;
}

// The frame loop works on bit patterns where it compares or selects: integer min and max cannot
// trap, so GCC keeps the loop free of branches and vectorises it, while float comparisons there
// get the clip arithmetic moved into branches that it then may not run speculatively.
inline std::int32_t bitsOf(float value) noexcept
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float fromBits(std::int32_t bits) noexcept
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// For floats of one sign the integer order of the bit patterns is the float order.
inline float clampToUnitInterval(float value) noexcept
{
    return fromBits(std::min(std::max(bitsOf(value), 0), bitsOf(1.0f)));
}

// The clip curve for one drive value: threshold and knee width, so that a block computes the
// power only once per drive value.
struct ClipCurve
{
    float threshold;
    float knee;

    static ClipCurve forDrive(float driveDb) noexcept
    {
        const float threshold = juce::Decibels::decibelsToGain(-driveDb);
        return {threshold, threshold * kneeFactor - threshold};
    }

    // At or below the threshold the curve gives the threshold itself, so the smaller of the
    // sample's magnitude and the curve is the magnitude there and the curve above it.
    float apply(float x) const noexcept
    {
        const float magnitude = std::abs(x);
        const float q = clampToUnitInterval((magnitude - threshold) / knee);
        const float curve = tanhOfKnee(2.0f * q) * 0.5f * knee + threshold;
        const auto clipped = std::min(bitsOf(magnitude), bitsOf(curve));
        return fromBits(clipped | (bitsOf(x) & bitsOf(-0.0f)));
    }
};

// Mid/side soft clip of the oversampled frames, where nearly all of our time goes. Loud frames
// clip at the drive; frames whose mid and side are both quiet clip 6 dB lower, so low-level
// material still gets some colour. Builds of this loop for AVX2 and SSE4.1 (integer min and max
// in one instruction) are picked when the plug-in loads where the processor has them: the same
// operations in the same order, so the same results.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "sse4.1", "default")))
#endif
void clipMidSide(float* left, float* right, size_t frames, ClipCurve loud, ClipCurve quiet) noexcept
{
    for (size_t i = 0; i < frames; ++i)
    {
        const float mid = (left[i] + right[i]) * 0.5f;
        const float side = (left[i] - right[i]) * 0.5f;
        const bool isLoud = std::max(std::abs(mid), std::abs(side)) > quietLevel;
        const ClipCurve curve{isLoud ? loud.threshold : quiet.threshold,
                              isLoud ? loud.knee : quiet.knee};
        const float clippedMid = curve.apply(mid);
        const float clippedSide = curve.apply(side);
        left[i] = clippedMid + clippedSide;
        right[i] = clippedMid - clippedSide;
    }
}

inline float clampToUnit(float y) noexcept
{
    return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
}

// A NaN or infinity from upstream would stay in the oversampler's filter states for good; such
// samples are taken as silence, and finite samples keep their exact bits.
void silenceNonFinite(float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof(bits));
        samples[i] = (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : samples[i];
    }
}

// A new peak is taken at once; otherwise, and also for a peak equal to the state, the state
// falls by one block's decay. The editor reads the published copy.
void updatePeak(float& peakState, std::atomic<float>& level, float blockPeak, float decay) noexcept
{
    peakState = blockPeak > peakState ? blockPeak : peakState * decay;
    level.store(peakState, std::memory_order_relaxed);
}
} // namespace

SorvaneAudioProcessor::SorvaneAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    using Oversampler = juce::dsp::Oversampling<float>;

    // The factor constructor stops at four stages in debug builds, so the stages are added one by
    // one with the framework's maximum-quality half-band IIR settings carried on to seven.
    oversampling = std::make_unique<Oversampler>(2);
    oversampling->clearOversamplingStages();
    oversampling->setUsingIntegerLatency(true);

    for (int n = 0; n < oversamplingStages; ++n)
        oversampling->addOversamplingStage(Oversampler::filterHalfBandPolyphaseIIR,
                                           n == 0 ? 0.05f : 0.1f, -90.0f + 10.0f * (float)n,
                                           n == 0 ? 0.06f : 0.12f, -75.0f + 10.0f * (float)n);

    hissLeft.reset();
    hissRight.reset();
}

SorvaneAudioProcessor::~SorvaneAudioProcessor() = default;

const juce::String SorvaneAudioProcessor::getName() const
{
    return "Sorvane";
}

void SorvaneAudioProcessor::prepareToPlay(double, int samplesPerBlock)
{
    preparedBlockSize = juce::jmax(0, samplesPerBlock);
    oversampling->initProcessing((size_t)preparedBlockSize);

    for (auto* level : {&inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight})
        level->store(0.0f, std::memory_order_relaxed);

    inputPeakLeft = inputPeakRight = outputPeakLeft = outputPeakRight = 0.0f;
    hissLeft.reset();
    hissRight.reset();
}

void SorvaneAudioProcessor::releaseResources()
{
    if (oversampling != nullptr)
        oversampling->reset();
}

float SorvaneAudioProcessor::clipSample(float sample, float driveDb) noexcept
{
    return ClipCurve::forDrive(driveDb).apply(sample);
}

void SorvaneAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int ins = juce::jmin(getTotalNumInputChannels(), buffer.getNumChannels());
    const int outs = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();

    for (int ch = ins; ch < outs; ++ch)
        buffer.clear(ch, 0, n);

    if (ins == 0)
        return;

    const int used = juce::jmin(ins, 2);

    for (int ch = 0; ch < used; ++ch)
        silenceNonFinite(buffer.getWritePointer(ch), n);

    // Meter time constant of 14.0625 ms (0.014062501f is the float product 14.0625f * 0.001f),
    // applied once per block whatever its length.
    const float decay = std::exp(-1.0f / ((float)getSampleRate() * 0.014062501f));
    const float inPeakLeft = buffer.getMagnitude(0, 0, n);
    const float inPeakRight = used >= 2 ? buffer.getMagnitude(1, 0, n) : inPeakLeft;
    updatePeak(inputPeakLeft, inputLevelLeft, inPeakLeft, decay);
    updatePeak(inputPeakRight, inputLevelRight, inPeakRight, decay);

    const float driveDb = juce::Decibels::gainToDecibels(inputGain.load(std::memory_order_relaxed));
    const float gain = outputGain.load(std::memory_order_relaxed);

    if (used == 1)
    {
        const auto curve = ClipCurve::forDrive(driveDb);
        auto* samples = buffer.getWritePointer(0);

        for (int i = 0; i < n; ++i)
        {
            const float c = curve.apply(samples[i]) * gain;
            samples[i] = clampToUnit(c + hissScale * hissLeft.nextSample());
        }
    }
    else if (oversampling != nullptr)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clip(buffer.getWritePointer(ch), buffer.getReadPointer(ch),
                                              -largestOversampledInput, largestOversampledInput, n);

        const auto loud = ClipCurve::forDrive(driveDb);
        const auto quiet = ClipCurve::forDrive(driveDb + quietOffsetDb);

        // A block longer than the prepared size would overrun the oversampler's buffers. An empty
        // block has nothing to filter, and before the first prepare the oversampler has no buffers.
        if (n > 0 && preparedBlockSize > 0)
            quorbell::processInPreparedSizePieces(
                buffer, preparedBlockSize,
                [&](juce::AudioBuffer<float>& piece)
                {
                    auto block = juce::dsp::AudioBlock<float>(piece).getSubsetChannelBlock(0, 2);
                    auto up = oversampling->processSamplesUp(block);
                    clipMidSide(up.getChannelPointer(0), up.getChannelPointer(1),
                                up.getNumSamples(), loud, quiet);
                    oversampling->processSamplesDown(block);
                });

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& hiss = ch == 0 ? hissLeft : hissRight;
            auto* samples = buffer.getWritePointer(ch);

            for (int i = 0; i < n; ++i)
                samples[i] = clampToUnit(gain * samples[i] + hissScale * hiss.nextSample());
        }
    }

    const float outPeakLeft = buffer.getMagnitude(0, 0, n);
    const float outPeakRight = used >= 2 ? buffer.getMagnitude(1, 0, n) : outPeakLeft;
    updatePeak(outputPeakLeft, outputLevelLeft, outPeakLeft, decay);
    updatePeak(outputPeakRight, outputLevelRight, outPeakRight, decay);
}

double SorvaneAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool SorvaneAudioProcessor::acceptsMidi() const
{
    return false;
}
bool SorvaneAudioProcessor::producesMidi() const
{
    return false;
}
bool SorvaneAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* SorvaneAudioProcessor::createEditor()
{
    return new SorvaneAudioProcessorEditor(*this);
}

bool SorvaneAudioProcessor::hasEditor() const
{
    return true;
}
int SorvaneAudioProcessor::getNumPrograms()
{
    return 1;
}
int SorvaneAudioProcessor::getCurrentProgram()
{
    return 0;
}
void SorvaneAudioProcessor::setCurrentProgram(int) {}
const juce::String SorvaneAudioProcessor::getProgramName(int)
{
    return {};
}
void SorvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void SorvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement xml("SorvaneParameters");
    xml.setAttribute("inputGain", (double)inputGain.load(std::memory_order_relaxed));
    xml.setAttribute("outputGain", (double)outputGain.load(std::memory_order_relaxed));
    xml.setAttribute("version", "1.0");
    copyXmlToBinary(xml, destData);
}

namespace
{
// A missing attribute, and one that reads as not-a-number, gives the default 1.0; anything else
// is clamped into range, the lower bound tested first.
float readGain(const juce::XmlElement& xml, const char* name, float lowest, float highest)
{
    const auto value = (float)xml.getDoubleAttribute(name, 1.0);

    if (std::isnan(value))
        return 1.0f;

    return value < lowest ? lowest : (value > highest ? highest : value);
}
} // namespace

void SorvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (!quorbell::StateBlockGuard::admits(data, sizeInBytes,
                                           quorbell::StateBlockGuard::Names::asTheReaderTakesThem))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);

    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase("SorvaneParameters"))
        return;

    using Db = juce::Decibels;
    inputGain.store(
        readGain(*xml, "inputGain", Db::decibelsToGain(0.0f), Db::decibelsToGain(24.0f)),
        std::memory_order_relaxed);
    outputGain.store(
        readGain(*xml, "outputGain", Db::decibelsToGain(-12.0f), Db::decibelsToGain(12.0f)),
        std::memory_order_relaxed);
}

bool SorvaneAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvaneAudioProcessor();
}
