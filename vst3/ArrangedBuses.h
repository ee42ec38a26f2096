#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <array>
#include <atomic>

namespace quorbell::vst3
{
// The framework's VST 3 component trusts the buses of a process call: it counts them through the
// host's bus array even where that is null, reads as many bus structs as the call claims and as
// many channel pointers as each bus claims to have, and takes the samples at the width of the
// setup, whatever the call says. So a call is checked here first, against the sample size of the
// setup and the channel count of each of the component's own buses as last arranged, before
// anything reads it:
//  - the call's sample size must be the setup's;
//  - a bus array must not be null where its count is above 0, nor the count below 0;
//  - each of the component's buses must have the arranged number of channels, or none (as a host
//    passes a bus it has switched off: no channel pointer is read then).
// The framework is handed only the component's own buses: bus structs beyond them, which the
// component has no use for, are never read, so a call that carries more sounds as the same call
// without them.
//
// A call that fails the check is refused with kResultFalse, except one of no samples: that is a
// host flushing its parameter changes, which pass on in a call without buses. Whatever the answer
// other than kResultTrue (this check's, the framework's or that of the long-block cutting), the
// outputs are left silent, never holding the host's stale audio: every channel of the component's
// output buses that can be written safely (a bus array and a channel pointer that are not null, no
// more channels than arranged) is cleared for the call's length, at the width the call declares,
// since that is what the host's arrays hold; a call that declares no known width is left alone.
//
// The arrangement is recorded on the thread the host arranges buses on and read by the audio
// thread, in relaxed atomics: the check allocates nothing and takes no lock.
class ArrangedBuses
{
public:
    static constexpr Steinberg::int32 maxBuses = 8; // of one direction; our plug-ins have one

    // Records that the component has `numBuses` audio buses in `direction`, bus b having
    // `channelsOf(b)` channels. Buses past `maxBuses` are not recorded and count as beyond the
    // component's own.
    template <typename ChannelsOf>
    void arrange(Steinberg::Vst::BusDirection direction, Steinberg::int32 numBuses,
                 ChannelsOf&& channelsOf)
    {
        auto& buses = direction == Steinberg::Vst::kInput ? inputs : outputs;
        const auto recorded = numBuses < maxBuses ? numBuses : maxBuses;
        for (Steinberg::int32 bus = 0; bus < recorded; ++bus)
            buses.channels[(size_t)bus].store(channelsOf(bus), std::memory_order_relaxed);
        buses.count.store(recorded, std::memory_order_relaxed);
    }

    // Hands `processChecked` the call with the component's own buses when they can be read (the
    // host's own `data` where it has no others), a call without buses in its place for a flush
    // whose buses cannot; `sampleSize` is the symbolic sample size of the host's setup.
    template <typename ProcessChecked>
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data, Steinberg::int32 sampleSize,
                               ProcessChecked&& processChecked)
    {
        Steinberg::tresult result = Steinberg::kResultFalse;
        if (data.symbolicSampleSize == sampleSize && readable(data))
            result = processChecked(withOwnBuses(data));
        else if (data.numSamples == 0)
            result = processChecked(withoutBuses(data));

        if (result != Steinberg::kResultTrue)
            clearOutputs(data);
        return result;
    }

private:
    struct Direction
    {
        std::atomic<Steinberg::int32> count{0};
        std::array<std::atomic<Steinberg::int32>, maxBuses> channels{};

        bool readable(const Steinberg::Vst::AudioBusBuffers* buses,
                      Steinberg::int32 numBuses) const;
        Steinberg::int32 own(Steinberg::int32 numBuses) const;
        void clear(Steinberg::Vst::AudioBusBuffers* buses, Steinberg::int32 numBuses,
                   Steinberg::int32 numSamples, Steinberg::int32 sampleSize) const;
    };

    bool readable(const Steinberg::Vst::ProcessData& data) const;
    Steinberg::Vst::ProcessData& withOwnBuses(Steinberg::Vst::ProcessData& data);
    Steinberg::Vst::ProcessData& withoutBuses(const Steinberg::Vst::ProcessData& data);
    void clearOutputs(Steinberg::Vst::ProcessData& data) const;

    Direction inputs;
    Direction outputs;
    // What the framework is handed in place of the host's call, where that is not the host's own.
    Steinberg::Vst::ProcessData substitute;
};
} // namespace quorbell::vst3
