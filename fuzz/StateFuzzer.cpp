// Feeds arbitrary bytes to a plug-in's setStateInformation, as a host does with a state block read
// from a damaged or foreign project file, then saves, reloads and processes. Any crash, sanitizer
// report or failed check stops the run with the input that caused it.
#include "StateBounds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

// The first byte chooses how the rest reaches setStateInformation: even, as it is; odd, as the XML
// text of a well-formed binary XML block, so that mutations of the text are not all lost to a
// length field that no longer matches.
juce::MemoryBlock stateBlock(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || (data[0] & 1) == 0)
        return size == 0 ? juce::MemoryBlock() : juce::MemoryBlock(data + 1, size - 1);

    const auto textSize = static_cast<std::uint32_t>(size - 1);
    juce::MemoryOutputStream block;
    block.write("VC2!", 4);
    block.writeInt(static_cast<int>(textSize));
    block.write(data + 1, textSize);
    block.writeByte(0);
    return block.getMemoryBlock();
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
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto loaded = preparedProcessor();
    const auto state = stateBlock(data, size);
    loaded->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    checkParameters(*loaded);

    juce::MemoryBlock saved;
    loaded->getStateInformation(saved);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    require(xml != nullptr, "the saved state does not parse");
    checkSavedGains(*xml);

    // What was saved must load into a new instance as the same settings.
    const auto reloaded = preparedProcessor();
    reloaded->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock savedAgain;
    reloaded->getStateInformation(savedAgain);
    require(savedAgain == saved, "the saved state does not load back to the same settings");

    checkProcessing(*loaded);
    return 0;
}
