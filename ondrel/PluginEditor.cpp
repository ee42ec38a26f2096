#include "ondrel/PluginEditor.h"

PluginEditor::PluginEditor (OndrelAudioProcessor& p) : AudioProcessorEditor (p) { setSize (400, 300); }

void PluginEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void PluginEditor::resized() {}
