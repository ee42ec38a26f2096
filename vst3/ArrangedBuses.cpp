/*
 * Holds the checks and rewrites that ArrangedBuses::process relies on. Direction keeps one
 * direction's recorded bus count and channel counts: readable compares a call's bus array against
 * them, own caps a call's bus count at the recorded one, and clear zeroes the output channels it
 * can reach. withOwnBuses and withoutBuses both hand back the one substitute member, so what they
 * return holds only until either is called again.
 */
#include "ArrangedBuses.h"

#include <algorithm>

namespace quorbell::vst3
{
using namespace Steinberg;

namespace
{
// Zeroes the first numSamples of each non-null channel; a null channel array leaves everything as
// it is.
template <typename Sample>
void clearChannels(Sample* const* channels, int32 numChannels, int32 numSamples)
{
    if (channels == nullptr)
        return;
    for (int32 c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::fill_n(channels[c], numSamples, Sample{});
}
} // namespace

bool ArrangedBuses::Direction::readable(const Vst::AudioBusBuffers* buses, int32 numBuses) const
{
    // A negative count, or a null array with buses claimed, is refused before any bus struct is
    // read.
    if (numBuses < 0 || (numBuses > 0 && buses == nullptr))
        return false;

    const auto ownBuses = own(numBuses);
    // Only the recorded buses are looked at: with 1 recorded and 3 claimed, only buses[0] is read.
    for (int32 bus = 0; bus < ownBuses; ++bus)
    {
        const auto numChannels = buses[bus].numChannels;
        // Zero channels passes as a bus switched off; any other count must match exactly, so a
        // mono bus on a recorded stereo bus is refused.
        if (numChannels != 0 &&
            numChannels != channels[(size_t)bus].load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

int32 ArrangedBuses::Direction::own(int32 numBuses) const
{
    return std::min(numBuses, count.load(std::memory_order_relaxed));
}

void ArrangedBuses::Direction::clear(Vst::AudioBusBuffers* buses, int32 numBuses, int32 numSamples,
                                     int32 sampleSize) const
{
    if (buses == nullptr || numSamples <= 0)
        return;

    const auto ownBuses = own(numBuses);
    for (int32 bus = 0; bus < ownBuses; ++bus)
    {
        // Clearing stays within both counts: a host claiming 4 channels on a recorded stereo bus
        // gets 2 cleared, and a negative claim gets none.
        const auto numChannels = std::clamp(buses[bus].numChannels, int32{0},
                                            channels[(size_t)bus].load(std::memory_order_relaxed));
        // A sample size that is neither 32 nor 64 bits clears nothing.
        if (sampleSize == Vst::kSample64)
            clearChannels(buses[bus].channelBuffers64, numChannels, numSamples);
        else if (sampleSize == Vst::kSample32)
            clearChannels(buses[bus].channelBuffers32, numChannels, numSamples);
    }
}

bool ArrangedBuses::readable(const Vst::ProcessData& data) const
{
    return inputs.readable(data.inputs, data.numInputs) &&
           outputs.readable(data.outputs, data.numOutputs);
}

Vst::ProcessData& ArrangedBuses::withOwnBuses(Vst::ProcessData& data)
{
    const auto numInputs = inputs.own(data.numInputs);
    const auto numOutputs = outputs.own(data.numOutputs);
    // Where nothing would be cut, the host's own data goes on and substitute is left as it was.
    if (numInputs == data.numInputs && numOutputs == data.numOutputs)
        return data;

    substitute = data;
    substitute.numInputs = numInputs;
    substitute.numOutputs = numOutputs;
    return substitute;
}

Vst::ProcessData& ArrangedBuses::withoutBuses(const Vst::ProcessData& data)
{
    substitute = data;
    substitute.numInputs = 0;
    substitute.numOutputs = 0;
    // The arrays are nulled as well as counted out, so nothing reads bus structs that were never
    // checked.
    substitute.inputs = nullptr;
    substitute.outputs = nullptr;
    return substitute;
}

void ArrangedBuses::clearOutputs(Vst::ProcessData& data) const
{
    // Clears at the call's declared width, not the setup's, since that is what the host's arrays
    // hold.
    outputs.clear(data.outputs, data.numOutputs, data.numSamples, data.symbolicSampleSize);
}
} // namespace quorbell::vst3
