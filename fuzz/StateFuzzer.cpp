// Feeds arbitrary bytes to a plug-in's VST 3 module as a host does with a component state read
// from a damaged or foreign project file: the plug-in's block and the framework's trailer, through
// IComponent::setState of a component made by the module's own factory. Then it saves, reloads
// into a new component, and hands the saved block to a processor of the plug-in's own, whose
// settings and output it checks. Any crash, sanitizer report or failed check stops the run with the
// input that caused it.
#include "StateBounds.h"

#include "common/Vst3Component.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "state fuzzer: %s\n", what);
    std::abort();
}

std::unique_ptr<juce::AudioProcessor> preparedProcessor()
{
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    // As the framework's wrappers do before every prepareToPlay.
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}

// Every host parameter finite and within its range.
void checkParameters(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        require(std::isfinite(normalised) && normalised >= 0.0f && normalised <= 1.0f,
                "a parameter's normalised value left [0, 1]");

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto value = range.convertFrom0to1(normalised);
            require(std::isfinite(value) && value >= range.start && value <= range.end,
                    "a parameter's value left its range");
        }
    }
}

// Gains that the plug-in keeps outside its parameters, read from the saved state.
void checkSavedGains(const juce::XmlElement& xml)
{
    for (const auto& bound : quorbell::fuzz::stateBounds)
    {
        if (!xml.hasAttribute(bound.attribute))
            continue;
        // The bounds are single-precision powers of ten; allow for their last bit.
        const auto value = xml.getStringAttribute(bound.attribute).getDoubleValue();
        const auto slack = 1.0e-6;
        require(std::isfinite(value) && value >= bound.minimum * (1.0 - slack) &&
                    value <= bound.maximum * (1.0 + slack),
                "a saved gain left its range");
    }
}

// The framework's trailer as the wrapper writes it, taken from a fresh component's state.
std::string frameworkTrailer;

// The first byte chooses how the rest reaches setState: even, as it is; odd, as the XML text of a
// well-formed binary XML block followed by the framework's trailer, so that mutations of the text
// are not all lost to a length field that no longer matches.
std::string componentState(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};

    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0)
        return rest;

    std::string block = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char>((rest.size() >> shift) & 0xff);
    return block + rest + '\0' + frameworkTrailer;
}

void checkProcessing(juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i,
                                 0.9f * std::sin(0.13f * static_cast<float>(i + channel)));

        processor.processBlock(buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample(channel, i);
                require(std::isfinite(sample), "the output is not finite");
                require(std::abs(sample) <= quorbell::fuzz::outputLimit,
                        "the output left the plug-in's output range");
            }
    }
}
} // namespace

// The framework stays up until the process ends: shutting it down from a static destructor would
// race the framework's own statics.
// The framework stays up until the process ends: shutting it down from a static destructor would
// race the framework's own statics. So does one component, which keeps the module loaded.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::initialiseJuce_GUI();
    static auto* keeper = new quorbell::test::Vst3Component(QUORBELL_FUZZ_VST3_PATH);
    require(keeper->error().empty(), "the module does not load");

    const auto state = keeper->getState();
    require(state.size() > 8, "a fresh component saves no state");
    const auto blockSize =
        9 + static_cast<std::size_t>(juce::ByteOrder::littleEndianInt(state.data() + 4));
    require(blockSize < state.size(), "a fresh component saves no trailer");
    frameworkTrailer = state.substr(blockSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quorbell::test::Vst3Component component(QUORBELL_FUZZ_VST3_PATH);
    component.setState(componentState(data, size));
    const auto saved = component.getState();

    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(saved.data(), static_cast<int>(saved.size()));
    require(xml != nullptr, "the saved state does not parse");
    checkSavedGains(*xml);

    // What was saved must load into a new instance as the same settings and trailer.
    quorbell::test::Vst3Component reloaded(QUORBELL_FUZZ_VST3_PATH);
    require(reloaded.setState(saved), "the saved state does not load");
    require(reloaded.getState() == saved,
            "the saved state does not load back to the same settings");

    // The saved block holds the settings now in force: the plug-in's own processor takes them
    // within range and keeps its output finite with them.
    const auto processor = preparedProcessor();
    processor->setStateInformation(saved.data(), static_cast<int>(saved.size()));
    checkParameters(*processor);
    checkProcessing(*processor);
    return 0;
}
