#include "ondrel/OndrelAudioProcessor.h"

#include "ondrel/PluginEditor.h"

OndrelAudioProcessor::OndrelAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout())
{
}

OndrelAudioProcessor::~OndrelAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OndrelAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto addGain = [&layout](const char* id, const char* name)
    {
        layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{id, 0}, name,
                                                               -9.0f, 9.0f, 0.0f));
    };
    addGain("lowShelfGain", "LOW");
    addGain("bell500Gain", "Low-Mid");
    addGain("bell3500Gain", "High-Mid");
    addGain("highShelfGain", "HIGH");
    return layout;
}

const juce::String OndrelAudioProcessor::getName() const
{
    return "Ondrel";
}
void OndrelAudioProcessor::prepareToPlay(double, int) {}
void OndrelAudioProcessor::releaseResources() {}
void OndrelAudioProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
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
void OndrelAudioProcessor::getStateInformation(juce::MemoryBlock&) {}
void OndrelAudioProcessor::setStateInformation(const void*, int) {}
void OndrelAudioProcessor::prepareDitherNoise(int) {}
void OndrelAudioProcessor::addDitherNoise(juce::AudioBuffer<float>&) {}

bool OndrelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrelAudioProcessor();
}
