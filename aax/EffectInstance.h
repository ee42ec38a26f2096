#pragma once

#include "aax/AaxInterface.h"
#include "aax/EditorView.h"
#include "aax/HostParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace quorbell::aax
{
// What the host holds for one inserted effect: the processor, the parameters it offers the host
// (with the wrapper's bypass switch) and its window.
// The instance counts itself in liveInstances for as long as it exists.
class EffectInstance final : public Instance
{
public:
    EffectInstance(std::unique_ptr<juce::AudioProcessor> processorToUse,
                   std::atomic<int>& liveInstanceCount);
    ~EffectInstance();

    Result prepare(StemFormat input, StemFormat output, double sampleRate,
                   std::int32_t maximumBlockSize) override;
    Result render(float* const* channels, std::int32_t numChannels,
                  std::int32_t numSamples) override;

    std::int32_t getNumParameters() const override;
    Result getParameterInfo(std::int32_t index, ParameterInfo& info) const override;
    Result getParameterValue(const char* parameterId, double& normalisedValue) const override;
    Result setParameterValue(const char* parameterId, double normalisedValue) override;
    Result getParameterText(const char* parameterId, double normalisedValue, std::int32_t maxLength,
                            TextReceiver& receiver) const override;
    Result getParameterValueForText(const char* parameterId, const char* text,
                                    double& normalisedValue) const override;
    void setAutomationHost(AutomationHost* host) override;
    std::int32_t getNumberOfChanges() const override;

    Result getChunk(ChunkReceiver& receiver) override;
    Result setChunk(const void* data, std::uint32_t size) override;

    Result openView(std::uintptr_t nativeParent) override;
    Result getViewSize(ViewSize& size) const override;
    Result idleView() override;
    Result closeView() override;

    void destroy() override;

private:
    void prepareProcessor(int blockSize);

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<HostParameters> parameters;
    std::unique_ptr<EditorView> view;
    std::atomic<int>& liveInstances;
    juce::MidiBuffer midi;
    bool prepared = false;
    double sampleRate = 0.0;
    // The size the processor is prepared for, never above quorbell::largestPreparedBlock; a longer
    // block is rendered in pieces of it.
    int largestBlockSize = 0;
    int numBufferChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectInstance)
};
} // namespace quorbell::aax
