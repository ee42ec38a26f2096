#include "sorvane/SorvaneAudioProcessorEditor.h"

SorvaneAudioProcessorEditor::SorvaneAudioProcessorEditor (SorvaneAudioProcessor& p) : AudioProcessorEditor (p) { setSize (400, 300); }

void SorvaneAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void SorvaneAudioProcessorEditor::resized() {}
