// How late each built VST 3 module's output comes out, measured through the bundle as a host
// hears it, against the figures the README gives users who line a processed track up by hand.
// The modules report no latency to the host, so nothing compensates these delays for them.
//
// A click repeats once per period on every channel; averaged over many periods the output is one
// period of the audio path's response to it. Its discrete Fourier transform at a whole number of
// cycles per period is exactly the path's response to a steady sine of that frequency. The phase,
// unwrapped from 0 Hz upwards, gives the phase delay (how late a sine comes out) and its slope the
// group delay (how late the sine's envelope, a click or a note's onset, comes out).
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 512;

// The period is a tenth of a second, so every whole multiple of 10 Hz is an exact bin.
constexpr double binSpacingHz = 10.0;
// The group delay is read from the phase 50 Hz either side of the tone.
constexpr int groupSpan = 5;
constexpr int warmUpPeriods = 2;
// Sorvane's hiss (about -96 dBFS) cannot be seeded through the bundle. Over this many periods it
// moves a phase delay by at most some thousandths of a sample (standard deviation 0.002 at
// 96 kHz) and a group delay by some hundredths (standard deviation 0.025 at 96 kHz, 1 kHz, where
// the pink hiss is strongest per bin), twenty and more times less than the tolerances below.
constexpr int averagedPeriods = 64;

// The README's table in "What the system doesn't do" states these figures, in samples at the
// host's rate: a change of the audio path that moves them must change the README too. Per-rate
// figures follow the order of `rates`.
constexpr double rates[] = {44100.0, 48000.0, 96000.0};
constexpr double kestrumDelay = 66.125;
constexpr double sorvaneDelay1kHz = 6.0;
constexpr double sorvaneSineDelay20kHz[] = {8.4, 7.8, 6.3};
constexpr double sorvaneEnvelopeDelay20kHz[] = {19.0, 14.0, 7.0};

// Each figure to the precision the README gives it: Kestrum's to a thousandth, sine delays to a
// tenth and envelope delays to a whole sample, the README's "0" included: the hiss alone moves a
// group delay by more than a tenth in about one run in twenty-five, while a path late by even one
// sample is caught by its sine delay.
constexpr double thousandth = 0.0005;
constexpr double tenth = 0.05;
constexpr double whole = 0.5;

struct Figure
{
    double samples;
    double tolerance;
};

struct DelayCase
{
    const char* plugin;
    const char* bundle;
    bool stereo;
    double sampleRate;
    double frequencyHz;
    // The phase delay and the group delay at this frequency.
    Figure sine;
    Figure envelope;
};

std::string nameOf(const DelayCase& delayCase)
{
    return std::string(delayCase.plugin) + (delayCase.stereo ? "_Stereo_" : "_Mono_") +
           std::to_string(static_cast<int>(delayCase.sampleRate / 1000.0)) + "k_" +
           std::to_string(static_cast<int>(delayCase.frequencyHz)) + "Hz";
}

void PrintTo(const DelayCase& delayCase, std::ostream* out)
{
    *out << nameOf(delayCase);
}

std::vector<DelayCase> delayCases()
{
    std::vector<DelayCase> cases;
    for (int r = 0; r < 3; ++r)
    {
        const double rate = rates[r];
        const Figure kestrum{kestrumDelay, thousandth};
        for (double frequency : {100.0, 1000.0, 10000.0, 18000.0})
            cases.push_back(
                {"Kestrum", KESTRUM_VST3_PATH, true, rate, frequency, kestrum, kestrum});
        cases.push_back({"Kestrum", KESTRUM_VST3_PATH, false, rate, 1000.0, kestrum, kestrum});

        const Figure sine1kHz{sorvaneDelay1kHz, tenth};
        const Figure envelope1kHz{sorvaneDelay1kHz, whole};
        const Figure sine20kHz{sorvaneSineDelay20kHz[r], tenth};
        const Figure envelope20kHz{sorvaneEnvelopeDelay20kHz[r], whole};
        cases.push_back({"Sorvane", SORVANE_VST3_PATH, true, rate, 1000.0, sine1kHz, envelope1kHz});
        cases.push_back(
            {"Sorvane", SORVANE_VST3_PATH, true, rate, 20000.0, sine20kHz, envelope20kHz});

        const Figure noSineDelay{0.0, tenth};
        const Figure noEnvelopeDelay{0.0, whole};
        for (double frequency : {1000.0, 20000.0})
        {
            cases.push_back({"Sorvane", SORVANE_VST3_PATH, false, rate, frequency, noSineDelay,
                             noEnvelopeDelay});
            cases.push_back(
                {"Ondrel", ONDREL_VST3_PATH, false, rate, frequency, noSineDelay, noEnvelopeDelay});
            cases.push_back(
                {"Ondrel", ONDREL_VST3_PATH, true, rate, frequency, noSineDelay, noEnvelopeDelay});
        }
    }
    return cases;
}

// The click on each channel: different on left and right so that Sorvane's mid and side both
// carry it, and well below where Sorvane clips and Kestrum limits.
constexpr float clickLevels[] = {0.5f, 0.25f};

// One period of the module's averaged response to the click, per channel, scaled to a click of 1.
std::vector<std::vector<double>> averagedResponse(juce::AudioPluginInstance& instance, int channels,
                                                  int period)
{
    std::vector<std::vector<double>> response(channels, std::vector<double>(period, 0.0));
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    const long total = static_cast<long>(warmUpPeriods + averagedPeriods) * period;
    for (long start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            if ((start + i) % period == 0)
                for (int c = 0; c < channels; ++c)
                    buffer.setSample(c, i, clickLevels[c]);
        instance.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            const long n = start + i;
            if (n >= total || n < static_cast<long>(warmUpPeriods) * period)
                continue;
            for (int c = 0; c < channels; ++c)
                response[c][n % period] +=
                    buffer.getSample(c, i) / (clickLevels[c] * averagedPeriods);
        }
    }
    return response;
}

struct Tone
{
    double gain;
    double delaySamples;
    double groupDelaySamples;
};

// The gain, phase delay and group delay of a sine at `bin` cycles per period, the phase followed
// bin by bin from 0 Hz so that a delay of many cycles is read in full.
Tone toneAt(const std::vector<double>& response, int bin)
{
    const auto period = static_cast<long>(response.size());
    std::vector<std::complex<double>> turns(period);
    for (long n = 0; n < period; ++n)
        turns[n] = std::polar(1.0, -juce::MathConstants<double>::twoPi * static_cast<double>(n) /
                                       static_cast<double>(period));
    auto spectrumAt = [&](long b)
    {
        std::complex<double> sum;
        for (long n = 0; n < period; ++n)
            sum += response[n] * turns[(b * n) % period];
        return sum;
    };

    auto value = spectrumAt(0);
    std::vector<double> phases{std::arg(value)};
    std::complex<double> atBin;
    for (int b = 1; b <= bin + groupSpan; ++b)
    {
        const auto previous = value;
        value = spectrumAt(b);
        phases.push_back(phases.back() + std::arg(value / previous));
        if (b == bin)
            atBin = value;
    }
    const double radiansPerBin = juce::MathConstants<double>::twoPi / static_cast<double>(period);
    return {std::abs(atBin), -phases[bin] / (radiansPerBin * bin),
            -(phases[bin + groupSpan] - phases[bin - groupSpan]) / (radiansPerBin * 2 * groupSpan)};
}

class AudioDelay : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(AudioDelay, MatchesTheFiguresUsersAreGiven)
{
    const auto& delayCase = GetParam();
    auto hosted = quorbell::test::loadVst3(delayCase.bundle, delayCase.sampleRate, blockSize);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& instance = *hosted.instance;
    const auto layout =
        delayCase.stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(layout);
    buses.outputBuses.add(layout);
    ASSERT_TRUE(instance.setBusesLayout(buses));
    instance.prepareToPlay(delayCase.sampleRate, blockSize);

    const int period = static_cast<int>(delayCase.sampleRate / binSpacingHz);
    const int bin = static_cast<int>(delayCase.frequencyHz / binSpacingHz);
    const auto response = averagedResponse(instance, layout.size(), period);

    // The host asks for the latency as it activates the plug-in, before the plug-in prepares, so
    // whatever it set on preparing or while processing shows at the next activation.
    instance.releaseResources();
    instance.prepareToPlay(delayCase.sampleRate, blockSize);
    EXPECT_EQ(instance.getLatencySamples(), 0);
    instance.releaseResources();

    for (size_t c = 0; c < response.size(); ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        const auto tone = toneAt(response[c], bin);
        // A tone the module all but removes has no delay worth stating.
        ASSERT_GT(tone.gain, 0.5);
        EXPECT_NEAR(tone.delaySamples, delayCase.sine.samples, delayCase.sine.tolerance);
        EXPECT_NEAR(tone.groupDelaySamples, delayCase.envelope.samples,
                    delayCase.envelope.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, AudioDelay, ::testing::ValuesIn(delayCases()),
                         [](const ::testing::TestParamInfo<DelayCase>& info)
                         { return nameOf(info.param); });
} // namespace
