#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>

namespace quorbell::vst3
{
// The framework's VST 3 component copies a host's input into a scratch buffer sized at
// setupProcessing before any of the processor's code runs, so a block longer than the maximum the
// host announced there would be written past that buffer. Such a block reaches the framework as
// consecutive pieces of at most the announced size instead, and sounds as the same audio sent in
// pieces does: each piece sees the bus channels advanced to its start, the parameter points and
// input events whose offsets fall inside it (offsets made relative to it; an offset outside the
// block counts as its first or last sample, and one a host listed out of order, which may reach a
// neighbouring piece, is kept within the piece it reaches), and the host's process context
// advanced to it. The output parameter changes and output events go to the last piece only: the
// framework reports a parameter the plug-in changed at offset 0 of the block, once, whichever
// piece changed it.
//
// All views live in fixed-capacity members, so cutting a block allocates nothing and takes no
// lock on the audio thread. A long block that does not fit them (more buses, channels or
// parameter queues than below, or bus arrays a host left null) is refused whole with
// kResultFalse: passing it on uncut is what overflows the framework's copy, and dropping part of
// it would change what it sounds like. Our plug-ins have one mono or stereo bus each way and a
// handful of parameters, so only a host that ignores their layout gets there.
class BlockPieces
{
public:
    static constexpr Steinberg::int32 maxBuses = 8;
    static constexpr Steinberg::int32 maxChannels = 64; // the buses of one direction together
    static constexpr Steinberg::int32 maxQueues = 256;

    // Passes `data` to `processPiece` whole when it is no longer than `maximum` samples, otherwise
    // piece by piece, its buses read at the sample size the call declares. Gives the first answer
    // other than kResultTrue, or kResultTrue when every piece was processed.
    template <typename ProcessPiece>
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data, Steinberg::int32 maximum,
                               ProcessPiece&& processPiece)
    {
        if (data.numSamples < 0)
            return Steinberg::kInvalidArgument;
        if (data.numSamples <= maximum)
            return processPiece(data);
        if (maximum < 1 || !canHold(data))
            return Steinberg::kResultFalse;

        for (Steinberg::int32 start = 0; start < data.numSamples; start += maximum)
        {
            const auto length =
                data.numSamples - start < maximum ? data.numSamples - start : maximum;
            const auto result = processPiece(piece(data, start, length));
            if (result != Steinberg::kResultTrue)
                return result;
        }
        return Steinberg::kResultTrue;
    }

private:
    // A piece of the block: samples [start, end) of `blockLength`.
    struct Span
    {
        Steinberg::int32 start;
        Steinberg::int32 end;
        Steinberg::int32 blockLength;

        // Where in the block a point or event belongs: its offset, kept within the block.
        Steinberg::int32 position(Steinberg::int32 offset) const;
        // The offset a point or event of this piece is given: relative to the piece, within it.
        Steinberg::int32 inPiece(Steinberg::int32 offset) const;
    };

    // One parameter's points of a piece: the host queue's points [first, first + count).
    class QueueView final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        void view(Steinberg::Vst::IParamValueQueue& queue, const Span& span);
        Steinberg::int32 size() const { return count; }

        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
        Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index,
                                               Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32&) override;

    private:
        Steinberg::Vst::IParamValueQueue* source = nullptr;
        Span span{};
        Steinberg::int32 first = 0;
        Steinberg::int32 count = 0;
    };

    // The parameters with at least one point in a piece.
    class ChangesView final : public Steinberg::Vst::IParameterChanges
    {
    public:
        void view(Steinberg::Vst::IParameterChanges& changes, const Span& span);

        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API
        getParameterData(Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API
        addParameterData(const Steinberg::Vst::ParamID&, Steinberg::int32& index) override;

    private:
        std::array<QueueView, maxQueues> queues;
        Steinberg::int32 count = 0;
    };

    // The input events of a piece: the host list's events [first, first + count).
    class EventsView final : public Steinberg::Vst::IEventList
    {
    public:
        void view(Steinberg::Vst::IEventList& events, const Span& span);

        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                     void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
        Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                               Steinberg::Vst::Event& e) override;
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override;

    private:
        Steinberg::Vst::IEventList* source = nullptr;
        Span span{};
        Steinberg::int32 first = 0;
        Steinberg::int32 count = 0;
    };

    // The buses of one direction, their channel pointers advanced to a piece's start.
    struct BusesView
    {
        std::array<Steinberg::Vst::AudioBusBuffers, maxBuses> buses;
        std::array<Steinberg::Vst::Sample32*, maxChannels> channels32;
        std::array<Steinberg::Vst::Sample64*, maxChannels> channels64;

        static bool canHold(const Steinberg::Vst::AudioBusBuffers* from, Steinberg::int32 count);
        Steinberg::Vst::AudioBusBuffers* view(const Steinberg::Vst::AudioBusBuffers* from,
                                              Steinberg::int32 count, Steinberg::int32 start,
                                              Steinberg::int32 sampleSize);
    };

    bool canHold(const Steinberg::Vst::ProcessData& data) const;
    Steinberg::Vst::ProcessData& piece(const Steinberg::Vst::ProcessData& whole,
                                       Steinberg::int32 start, Steinberg::int32 length);

    BusesView inputs;
    BusesView outputs;
    ChangesView changes;
    EventsView events;
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::ProcessData current;
};
} // namespace quorbell::vst3
