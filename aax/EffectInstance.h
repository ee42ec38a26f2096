#pragma once

#include "aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace quorbell::aax
{
// What the host holds for one inserted effect: the processor and the wrapper's bypass switch.
// The instance counts itself in liveInstances for as long as it exists.
class EffectInstance final : public Instance
{
public:
    EffectInstance(std::unique_ptr<juce::AudioProcessor> processorToUse,
                   std::atomic<int>& liveInstanceCount);
    ~EffectInstance();

    const char* getBypassName() const override;
    Result prepare(StemFormat input, StemFormat output, double sampleRate,
                   std::int32_t maximumBlockSize) override;
    void setMasterBypass(bool shouldBeBypassed) override;
    Result render(float* const* channels, std::int32_t numChannels,
                  std::int32_t numSamples) override;
    Result getChunk(ChunkReceiver& receiver) override;
    Result setChunk(const void* data, std::uint32_t size) override;
    void destroy() override;

private:
    void prepareProcessor(int blockSize);

    std::unique_ptr<juce::AudioProcessor> processor;
    std::atomic<int>& liveInstances;
    juce::MidiBuffer midi;
    std::atomic<bool> masterBypass{false};
    bool prepared = false;
    double sampleRate = 0.0;
    int largestBlockSize = 0;
    int numBufferChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectInstance)
};
} // namespace quorbell::aax
