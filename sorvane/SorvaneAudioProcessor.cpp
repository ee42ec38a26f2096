#include "sorvane/SorvaneAudioProcessor.h"

#include "sorvane/SorvaneAudioProcessorEditor.h"

SorvaneAudioProcessor::SorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

SorvaneAudioProcessor::~SorvaneAudioProcessor() = default;

const juce::String SorvaneAudioProcessor::getName() const { return "Sorvane"; }
void SorvaneAudioProcessor::prepareToPlay (double, int) {}
void SorvaneAudioProcessor::releaseResources() {}
void SorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) { juce::ScopedNoDenormals noDenormals; }
double SorvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorvaneAudioProcessor::acceptsMidi() const { return false; }
bool SorvaneAudioProcessor::producesMidi() const { return false; }
bool SorvaneAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* SorvaneAudioProcessor::createEditor() { return new SorvaneAudioProcessorEditor (*this); }
bool SorvaneAudioProcessor::hasEditor() const { return true; }
int SorvaneAudioProcessor::getNumPrograms() { return 1; }
int SorvaneAudioProcessor::getCurrentProgram() { return 0; }
void SorvaneAudioProcessor::setCurrentProgram (int) {}
const juce::String SorvaneAudioProcessor::getProgramName (int) { return {}; }
void SorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}
void SorvaneAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void SorvaneAudioProcessor::setStateInformation (const void*, int) {}

bool SorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new SorvaneAudioProcessor(); }
