#include "ondrel/OndrelAudioProcessor.h"

#include "ondrel/PluginEditor.h"

OndrelAudioProcessor::OndrelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

OndrelAudioProcessor::~OndrelAudioProcessor() = default;

const juce::String OndrelAudioProcessor::getName() const { return "Ondrel"; }
void OndrelAudioProcessor::prepareToPlay (double, int) {}
void OndrelAudioProcessor::releaseResources() {}
void OndrelAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) { juce::ScopedNoDenormals noDenormals; }
double OndrelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OndrelAudioProcessor::acceptsMidi() const { return false; }
bool OndrelAudioProcessor::producesMidi() const { return false; }
bool OndrelAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* OndrelAudioProcessor::createEditor() { return new PluginEditor (*this); }
bool OndrelAudioProcessor::hasEditor() const { return true; }
int OndrelAudioProcessor::getNumPrograms() { return 1; }
int OndrelAudioProcessor::getCurrentProgram() { return 0; }
void OndrelAudioProcessor::setCurrentProgram (int) {}
const juce::String OndrelAudioProcessor::getProgramName (int) { return {}; }
void OndrelAudioProcessor::changeProgramName (int, const juce::String&) {}
void OndrelAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void OndrelAudioProcessor::setStateInformation (const void*, int) {}

bool OndrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OndrelAudioProcessor(); }
