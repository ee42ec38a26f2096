#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorbell::test
{
// A plug-in bundle loaded the way a VST 3 host loads it: through JUCE's own VST 3 client, so
// every call goes through the plug-in's factory and its format wrapper.
struct HostedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

// Scans the bundle at `bundlePath` and creates an instance of its (only) audio effect at the
// given rate and block size. On failure `instance` is null and `error` says why.
HostedPlugin loadVst3(const juce::String& bundlePath, double sampleRate = 44100.0,
                      int blockSize = 512);

// The description a host makes of the plug-in: its name, our company, its version and category.
void expectDescription(const juce::PluginDescription& description, const char* name,
                       const char* version, const char* category);
} // namespace quorbell::test
