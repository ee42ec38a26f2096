#include "aax/EffectInstance.h"

#include "aax/StemFormats.h"
#include "common/LargestPreparedBlock.h"
#include "common/PreparedSizePieces.h"
#include "common/StoredStateSize.h"

#include <cmath>
#include <limits>

namespace quorbell::aax
{
EffectInstance::EffectInstance(std::unique_ptr<juce::AudioProcessor> processorToUse,
                               std::atomic<int>& liveInstanceCount)
    : processor(std::move(processorToUse)),
      parameters(std::make_unique<HostParameters>(*processor)),
      view(std::make_unique<EditorView>(*processor)), liveInstances(liveInstanceCount)
{
    liveInstances.fetch_add(1);
}

EffectInstance::~EffectInstance()
{
    // The editor refers to the processor, so it goes before anything else.
    view.reset();
    parameters.reset();

    if (prepared)
        processor->releaseResources();

    // The library may be unloaded once the count drops, so the processor goes first.
    processor.reset();
    liveInstances.fetch_sub(1);
}

Result EffectInstance::prepare(StemFormat input, StemFormat output, double newSampleRate,
                               std::int32_t maximumBlockSize)
{
    // Filters and delays are computed from the rate, and an infinite one makes no more sense of
    // them than a rate of zero.
    if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return Result::invalidArgument;

    const auto layout = acceptedMainLayout(*processor, input, output);
    if (!layout.has_value())
        return Result::unsupportedFormat;

    if (prepared)
    {
        prepared = false;
        processor->releaseResources();
    }

    if (!processor->setBusesLayout(*layout))
        return Result::unsupportedFormat;

    sampleRate = newSampleRate;
    // Preparing for a huge maximum can take minutes, or more memory than there is.
    largestBlockSize =
        juce::jmin(static_cast<int>(maximumBlockSize), quorbell::largestPreparedBlock);
    numBufferChannels =
        juce::jmax(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    prepareProcessor(largestBlockSize);
    prepared = true;
    return Result::success;
}

Result EffectInstance::render(float* const* channels, std::int32_t numChannels,
                              std::int32_t numSamples)
{
    if (!prepared)
        return Result::notPrepared;

    if (channels == nullptr || numChannels != numBufferChannels || numSamples < 0)
        return Result::invalidArgument;

    for (int channel = 0; channel < numChannels; ++channel)
        if (channels[channel] == nullptr)
            return Result::invalidArgument;

    if (numSamples == 0)
        return Result::success;

    const juce::ScopedLock lock(processor->getCallbackLock());

    // Hosts normally announce their largest block up front; when one still grows past it, the
    // processor is prepared again here on the audio thread, without a release in between, though
    // never beyond the size prepare keeps to.
    const auto neededBlockSize =
        juce::jmin(static_cast<int>(numSamples), quorbell::largestPreparedBlock);
    if (neededBlockSize > largestBlockSize)
    {
        largestBlockSize = neededBlockSize;
        prepareProcessor(largestBlockSize);
    }

    // The bypass is read once, so that a block cut into pieces is either processed or bypassed
    // as a whole, like any other block.
    const auto bypassed = parameters->isBypassed();
    juce::AudioBuffer<float> buffer(channels, numChannels, numSamples);
    quorbell::processInPreparedSizePieces(buffer, largestBlockSize,
                                          [this, bypassed](juce::AudioBuffer<float>& piece)
                                          {
                                              midi.clear();

                                              if (bypassed)
                                                  processor->processBlockBypassed(piece, midi);
                                              else
                                                  processor->processBlock(piece, midi);
                                          });

    return Result::success;
}

std::int32_t EffectInstance::getNumParameters() const
{
    return parameters->size();
}

Result EffectInstance::getParameterInfo(std::int32_t index, ParameterInfo& info) const
{
    return parameters->getInfo(index, info);
}

Result EffectInstance::getParameterValue(const char* parameterId, double& normalisedValue) const
{
    return parameters->getValue(parameterId, normalisedValue);
}

Result EffectInstance::setParameterValue(const char* parameterId, double normalisedValue)
{
    return parameters->setValue(parameterId, normalisedValue);
}

Result EffectInstance::getParameterText(const char* parameterId, double normalisedValue,
                                        std::int32_t maxLength, TextReceiver& receiver) const
{
    return parameters->getText(parameterId, normalisedValue, maxLength, receiver);
}

Result EffectInstance::getParameterValueForText(const char* parameterId, const char* text,
                                                double& normalisedValue) const
{
    return parameters->getValueForText(parameterId, text, normalisedValue);
}

void EffectInstance::setAutomationHost(AutomationHost* host)
{
    parameters->setAutomationHost(host);
}

std::int32_t EffectInstance::getNumberOfChanges() const
{
    return parameters->numberOfStateChanges();
}

Result EffectInstance::getChunk(ChunkReceiver& receiver)
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    if (state.getSize() > std::numeric_limits<std::uint32_t>::max())
        return Result::invalidArgument;

    receiver.receive(state.getData(), static_cast<std::uint32_t>(state.getSize()));
    return Result::success;
}

Result EffectInstance::setChunk(const void* data, std::uint32_t size)
{
    // Larger than any state our plug-ins write: refused before the processor reads any of it.
    if ((data == nullptr && size > 0) || size > quorbell::largestStoredState)
        return Result::invalidArgument;

    processor->setStateInformation(data, static_cast<int>(size));
    return Result::success;
}

Result EffectInstance::openView(std::uintptr_t nativeParent)
{
    return view->open(nativeParent);
}

Result EffectInstance::getViewSize(ViewSize& size) const
{
    return view->getSize(size);
}

Result EffectInstance::idleView()
{
    return view->idle();
}

Result EffectInstance::closeView()
{
    return view->close();
}

void EffectInstance::destroy()
{
    delete this;
}

void EffectInstance::prepareProcessor(int blockSize)
{
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
}
} // namespace quorbell::aax
