#include "kestrum/KestrumAudioProcessor.h"

#include "kestrum/KestrumAudioProcessorEditor.h"

KestrumAudioProcessor::KestrumAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

KestrumAudioProcessor::~KestrumAudioProcessor() = default;

const juce::String KestrumAudioProcessor::getName() const { return "Kestrum"; }
void KestrumAudioProcessor::prepareToPlay (double, int) {}
void KestrumAudioProcessor::releaseResources() {}
void KestrumAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) { juce::ScopedNoDenormals noDenormals; }
double KestrumAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestrumAudioProcessor::acceptsMidi() const { return false; }
bool KestrumAudioProcessor::producesMidi() const { return false; }
bool KestrumAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* KestrumAudioProcessor::createEditor() { return new KestrumAudioProcessorEditor (*this); }
bool KestrumAudioProcessor::hasEditor() const { return true; }
int KestrumAudioProcessor::getNumPrograms() { return 1; }
int KestrumAudioProcessor::getCurrentProgram() { return 0; }
void KestrumAudioProcessor::setCurrentProgram (int) {}
const juce::String KestrumAudioProcessor::getProgramName (int) { return {}; }
void KestrumAudioProcessor::changeProgramName (int, const juce::String&) {}
void KestrumAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void KestrumAudioProcessor::setStateInformation (const void*, int) {}

bool KestrumAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KestrumAudioProcessor(); }
