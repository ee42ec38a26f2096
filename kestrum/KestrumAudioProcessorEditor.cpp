#include "kestrum/KestrumAudioProcessorEditor.h"

KestrumAudioProcessorEditor::KestrumAudioProcessorEditor (KestrumAudioProcessor& p) : AudioProcessorEditor (p) { setSize (400, 300); }

void KestrumAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void KestrumAudioProcessorEditor::resized() {}
