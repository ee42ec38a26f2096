#pragma once

#include "aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace quorbell::aax
{
// Meters are described to the host with the effect, never listed as parameters.
bool isMeter(const juce::AudioProcessorParameter& parameter);

// The parameters an instance offers its host: the processor's own, in its order and under their
// parameter IDs, then the master bypass switch that this layer adds, as the framework's AAX
// wrapper does. Host changes go straight into the parameters' atomic values; changes the
// processor makes itself go to the host's automation callbacks, and its notices of a changed
// state that no parameter carries are counted for the host to poll.
class HostParameters final : private juce::AudioProcessorListener
{
public:
    explicit HostParameters(juce::AudioProcessor& processorToUse);
    ~HostParameters() override;

    std::int32_t size() const;
    Result getInfo(std::int32_t index, ParameterInfo& info) const;
    Result getValue(const char* parameterId, double& normalisedValue) const;
    Result setValue(const char* parameterId, double normalisedValue);
    Result getText(const char* parameterId, double normalisedValue, std::int32_t maxLength,
                   TextReceiver& receiver) const;
    Result getValueForText(const char* parameterId, const char* text,
                           double& normalisedValue) const;
    void setAutomationHost(AutomationHost* host);

    // The processor's notices of a change to its state that no parameter carries, so far.
    std::int32_t numberOfStateChanges() const;

    // Read on the audio thread: the bypass parameter's own atomic value.
    bool isBypassed() const;

private:
    struct Entry
    {
        juce::String id;
        juce::String name;
        juce::AudioProcessorParameter* parameter;
    };

    const Entry* find(const char* parameterId) const;
    const Entry* findProcessorParameter(int parameterIndex) const;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex,
                                        float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*,
                                                   int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*,
                                                 int parameterIndex) override;

    juce::AudioProcessor& processor;
    juce::AudioParameterBool masterBypass{juce::ParameterID{masterBypassId, 0}, "Master Bypass",
                                          false};
    std::vector<Entry> entries;
    std::atomic<AutomationHost*> automationHost{nullptr};
    std::atomic<std::int32_t> stateChanges{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HostParameters)
};
} // namespace quorbell::aax
