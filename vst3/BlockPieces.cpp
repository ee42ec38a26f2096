#include "BlockPieces.h"

#include "SameId.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace quorbell::vst3
{
using namespace Steinberg;

namespace
{
// Hosts hand over the points of a queue and the events of a list in the order of their offsets,
// so the ones of a piece are those after every one before it. A host that breaks that order gets
// some of them in a neighbouring piece, still from within its own list, at that piece's nearer
// end.
template <typename PositionOf>
std::pair<int32, int32> rangeIn(int32 total, int32 start, int32 end, PositionOf&& positionOf)
{
    int32 before = 0;
    int32 upToEnd = 0;
    for (int32 i = 0; i < total; ++i)
    {
        const auto position = positionOf(i);
        before += position < start ? 1 : 0;
        upToEnd += position < end ? 1 : 0;
    }
    return {before, std::max(0, upToEnd - before)};
}

// A sample position `samples` on from `position`. Positions count samples exactly, so one past
// what int64 holds is kept at that end: a faulty host's transport stops there instead of wrapping
// round to the other end.
int64 movedOn(int64 position, int32 samples)
{
    int64 sum = 0;
    if (!__builtin_add_overflow(position, samples, &sum))
        return sum;
    return samples > 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
}

// The host's transport as it stands `samples` into the block: what the framework hands the
// processor's play head for the piece that starts there.
void advance(Vst::ProcessContext& context, int32 samples)
{
    using Context = Vst::ProcessContext;

    context.projectTimeSamples = movedOn(context.projectTimeSamples, samples);
    if ((context.state & Context::kContTimeValid) != 0)
        context.continousTimeSamples = movedOn(context.continousTimeSamples, samples);
    // Written so that a NaN rate, which no comparison holds for, is refused with the rest.
    if (!(context.sampleRate > 0.0))
        return;

    // The system time and the musical position follow from the host's rate and tempo. When those
    // give an advance no int64 or double holds, or a clock reading past the end of int64, the
    // host's numbers are wrong and no advanced value would mean anything: the piece keeps the
    // host's own reading, which is at least right for the block's start.
    const auto seconds = samples / context.sampleRate;
    if ((context.state & Context::kSystemTimeValid) != 0)
    {
        const auto nanoseconds = seconds * 1.0e9;
        int64 later = 0;
        if (std::abs(nanoseconds) < 0x1p63 && // int64 holds every whole number below 2^63
            !__builtin_add_overflow(context.systemTime, (int64)nanoseconds, &later))
            context.systemTime = later;
    }
    if ((context.state & Context::kProjectTimeMusicValid) != 0 &&
        (context.state & Context::kTempoValid) != 0)
    {
        const auto music = context.projectTimeMusic + seconds * context.tempo / 60.0;
        if (std::isfinite(music))
            context.projectTimeMusic = music;
    }
}

template <typename Interface>
tresult answerQueryInterface(Interface* self, const TUID iid, void** obj)
{
    if (sameId(iid, Interface::iid) || sameId(iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace

int32 BlockPieces::Span::position(int32 offset) const
{
    return std::clamp(offset, int32{0}, blockLength - 1);
}

int32 BlockPieces::Span::inPiece(int32 offset) const
{
    return std::clamp(offset, start, end - 1) - start;
}

void BlockPieces::QueueView::view(Vst::IParamValueQueue& queue, const Span& pieceSpan)
{
    source = &queue;
    span = pieceSpan;
    std::tie(first, count) = rangeIn(queue.getPointCount(), span.start, span.end,
                                     [&queue, this](int32 index)
                                     {
                                         int32 offset = 0;
                                         Vst::ParamValue value = 0.0;
                                         if (queue.getPoint(index, offset, value) != kResultTrue)
                                             offset = 0;
                                         return span.position(offset);
                                     });
}

tresult PLUGIN_API BlockPieces::QueueView::queryInterface(const TUID iid, void** obj)
{
    return answerQueryInterface<Vst::IParamValueQueue>(this, iid, obj);
}

Vst::ParamID PLUGIN_API BlockPieces::QueueView::getParameterId()
{
    return source->getParameterId();
}

tresult PLUGIN_API BlockPieces::QueueView::getPoint(int32 index, int32& sampleOffset,
                                                    Vst::ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;

    int32 offset = 0;
    const auto result = source->getPoint(first + index, offset, value);
    sampleOffset = span.inPiece(offset);
    return result;
}

tresult PLUGIN_API BlockPieces::QueueView::addPoint(int32, Vst::ParamValue, int32&)
{
    return kResultFalse;
}

void BlockPieces::ChangesView::view(Vst::IParameterChanges& hostChanges, const Span& span)
{
    count = 0;
    const auto total = hostChanges.getParameterCount();
    for (int32 i = 0; i < total && count < maxQueues; ++i)
    {
        if (auto* queue = hostChanges.getParameterData(i))
        {
            queues[(size_t)count].view(*queue, span);
            count += queues[(size_t)count].size() > 0 ? 1 : 0;
        }
    }
}

tresult PLUGIN_API BlockPieces::ChangesView::queryInterface(const TUID iid, void** obj)
{
    return answerQueryInterface<Vst::IParameterChanges>(this, iid, obj);
}

Vst::IParamValueQueue* PLUGIN_API BlockPieces::ChangesView::getParameterData(int32 index)
{
    return index >= 0 && index < count ? &queues[(size_t)index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API BlockPieces::ChangesView::addParameterData(const Vst::ParamID&,
                                                                             int32& index)
{
    index = -1;
    return nullptr;
}

void BlockPieces::EventsView::view(Vst::IEventList& hostEvents, const Span& pieceSpan)
{
    source = &hostEvents;
    span = pieceSpan;
    std::tie(first, count) = rangeIn(hostEvents.getEventCount(), span.start, span.end,
                                     [&hostEvents, this](int32 index)
                                     {
                                         Vst::Event e{};
                                         if (hostEvents.getEvent(index, e) != kResultOk)
                                             e.sampleOffset = 0;
                                         return span.position(e.sampleOffset);
                                     });
}

tresult PLUGIN_API BlockPieces::EventsView::queryInterface(const TUID iid, void** obj)
{
    return answerQueryInterface<Vst::IEventList>(this, iid, obj);
}

tresult PLUGIN_API BlockPieces::EventsView::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;

    const auto result = source->getEvent(first + index, e);
    e.sampleOffset = span.inPiece(e.sampleOffset);
    return result;
}

tresult PLUGIN_API BlockPieces::EventsView::addEvent(Vst::Event&)
{
    return kResultFalse;
}

bool BlockPieces::BusesView::canHold(const Vst::AudioBusBuffers* from, int32 count)
{
    if (count < 0 || count > maxBuses || (count > 0 && from == nullptr))
        return false;

    int32 channels = 0;
    for (int32 bus = 0; bus < count; ++bus)
    {
        if (from[bus].numChannels < 0 || from[bus].numChannels > maxChannels - channels)
            return false;
        channels += from[bus].numChannels;
    }
    return true;
}

Vst::AudioBusBuffers* BlockPieces::BusesView::view(const Vst::AudioBusBuffers* from, int32 count,
                                                   int32 start, int32 sampleSize)
{
    if (from == nullptr)
        return nullptr;

    size_t next = 0;
    for (int32 bus = 0; bus < count; ++bus)
    {
        auto& to = buses[(size_t)bus];
        to = from[bus];
        if (from[bus].channelBuffers32 == nullptr)
            continue;

        const auto numChannels = (size_t)from[bus].numChannels;
        if (sampleSize == Vst::kSample64)
        {
            auto* channels = channels64.data() + next;
            for (size_t c = 0; c < numChannels; ++c)
            {
                auto* channel = from[bus].channelBuffers64[c];
                channels[c] = channel != nullptr ? channel + start : nullptr;
            }
            to.channelBuffers64 = channels;
        }
        else
        {
            auto* channels = channels32.data() + next;
            for (size_t c = 0; c < numChannels; ++c)
            {
                auto* channel = from[bus].channelBuffers32[c];
                channels[c] = channel != nullptr ? channel + start : nullptr;
            }
            to.channelBuffers32 = channels;
        }
        next += numChannels;
    }
    return buses.data();
}

bool BlockPieces::canHold(const Vst::ProcessData& data) const
{
    return BusesView::canHold(data.inputs, data.numInputs) &&
           BusesView::canHold(data.outputs, data.numOutputs) &&
           (data.inputParameterChanges == nullptr ||
            data.inputParameterChanges->getParameterCount() <= maxQueues);
}

Vst::ProcessData& BlockPieces::piece(const Vst::ProcessData& whole, int32 start, int32 length)
{
    const Span span{start, start + length, whole.numSamples};
    const auto last = span.end == whole.numSamples;

    current = whole;
    current.numSamples = length;
    current.inputs = inputs.view(whole.inputs, whole.numInputs, start, whole.symbolicSampleSize);
    current.outputs =
        outputs.view(whole.outputs, whole.numOutputs, start, whole.symbolicSampleSize);

    if (whole.inputParameterChanges != nullptr)
    {
        changes.view(*whole.inputParameterChanges, span);
        current.inputParameterChanges = &changes;
    }
    if (whole.inputEvents != nullptr)
    {
        events.view(*whole.inputEvents, span);
        current.inputEvents = &events;
    }
    current.outputParameterChanges = last ? whole.outputParameterChanges : nullptr;
    current.outputEvents = last ? whole.outputEvents : nullptr;

    if (whole.processContext != nullptr)
    {
        context = *whole.processContext;
        advance(context, start);
        current.processContext = &context;
    }
    return current;
}
} // namespace quorbell::vst3
