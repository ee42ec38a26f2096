// The pieces a block longer than announced is cut into, as the framework's process() sees them:
// what the bundles cannot show from outside (input events, the host's transport, points outside
// the block, double-precision buses, where the output changes go) and the blocks that are refused.
#include "vst3/BlockPieces.h"
#include "common/HostParameterChanges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
using namespace Steinberg;
using quorbell::test::HostParameterChanges;
using quorbell::test::ParameterPoint;
using quorbell::vst3::BlockPieces;

constexpr int32 announced = 512;
constexpr int32 length = 1300;

// A minimal event list that answers no interface queries and never frees itself; each instance
// lives in a HostBlock or on the test's stack.
class HostEvents final : public Vst::IEventList
{
public:
    // Each event is a note-on whose pitch is its index in the host's order, so a piece's events
    // show which host event each one came from.
    explicit HostEvents(const std::vector<int32>& offsets)
    {
        for (const auto offset : offsets)
        {
            Vst::Event e{};
            e.sampleOffset = offset;
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn.pitch = (int16)events.size();
            events.push_back(e);
        }
    }

    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counting does nothing, since the owner's lifetime, not the count, decides when the
    // list goes away.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getEventCount() override { return (int32)events.size(); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        // Indexes outside the list are refused with kInvalidArgument and leave `e` untouched.
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = events[(size_t)index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }

private:
    std::vector<Vst::Event> events;
};

// What one piece handed to the framework holds, read back through the interfaces the framework
// reads it with.
struct SeenPiece
{
    int32 numSamples;
    // A difference of 512 means the piece's channel starts 512 samples into the host's buffer for
    // that channel.
    std::vector<std::ptrdiff_t> inputStarts;  // channel pointers, relative to the host's
    std::vector<std::ptrdiff_t> outputStarts; // as above
    // Points are grouped by parameter id and kept in the order the queue returns them, as offset
    // and value pairs.
    std::map<Vst::ParamID, std::vector<std::pair<int32, double>>> points;
    std::vector<std::pair<int32, int16>> events; // offset, pitch (the host's event index)
    int64 projectTimeSamples;
    int64 continousTimeSamples;
    int64 systemTime;
    double projectTimeMusic;
    // Expected true only on the last piece, so output parameter changes are handed over just once
    // per host block.
    bool hasOutputChanges;
};

template <typename Sample>
std::vector<std::ptrdiff_t> channelStarts(const Vst::AudioBusBuffers& bus, Sample* const* host)
{
    std::vector<std::ptrdiff_t> starts;
    Sample* const* channels = nullptr;
    if constexpr (sizeof(Sample) == sizeof(Vst::Sample64))
        channels = bus.channelBuffers64;
    else
        channels = bus.channelBuffers32;
    for (int32 c = 0; c < bus.numChannels; ++c)
        starts.push_back(channels[c] - host[c]);
    return starts;
}

template <typename Sample>
SeenPiece see(Vst::ProcessData& piece, Sample* const* hostInputs, Sample* const* hostOutputs)
{
    SeenPiece seen{piece.numSamples, channelStarts(piece.inputs[0], hostInputs),
                   channelStarts(piece.outputs[0], hostOutputs)};

    for (int32 q = 0; q < piece.inputParameterChanges->getParameterCount(); ++q)
    {
        auto* queue = piece.inputParameterChanges->getParameterData(q);
        auto& points = seen.points[queue->getParameterId()];
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
            // Starting at -1 makes a point that getPoint failed to fill show up in the comparison
            // as well as in the EXPECT.
            int32 offset = -1;
            Vst::ParamValue value = -1.0;
            EXPECT_EQ(queue->getPoint(p, offset, value), kResultTrue);
            points.emplace_back(offset, value);
        }
    }
    for (int32 i = 0; i < piece.inputEvents->getEventCount(); ++i)
    {
        Vst::Event e{};
        EXPECT_EQ(piece.inputEvents->getEvent(i, e), kResultOk);
        seen.events.emplace_back(e.sampleOffset, e.noteOn.pitch);
    }
    seen.projectTimeSamples = piece.processContext->projectTimeSamples;
    seen.continousTimeSamples = piece.processContext->continousTimeSamples;
    seen.systemTime = piece.processContext->systemTime;
    seen.projectTimeMusic = piece.processContext->projectTimeMusic;
    // Only whether the pointer is null is recorded; the contents of the output changes are not
    // inspected.
    seen.hasOutputChanges = piece.outputParameterChanges != nullptr;
    return seen;
}

// A stereo block of `length` samples as a host hands it over, with automation, events and a
// playing transport at 120 beats a minute.
template <typename Sample> struct HostBlock
{
    // Each channel holds all `length` samples; the pieces' channel pointers are expected to point
    // into these vectors.
    std::array<std::vector<Sample>, 2> in{std::vector<Sample>(length), std::vector<Sample>(length)};
    std::array<std::vector<Sample>, 2> out{std::vector<Sample>(length),
                                           std::vector<Sample>(length)};
    std::array<Sample*, 2> inPointers{in[0].data(), in[1].data()};
    std::array<Sample*, 2> outPointers{out[0].data(), out[1].data()};
    Vst::AudioBusBuffers inBus;
    Vst::AudioBusBuffers outBus;
    // Points before the block's start and past its end belong to its first and last samples.
    HostParameterChanges changes{{{1, -5, 0.1},
                                  {1, 100, 0.2},
                                  {1, 600, 0.3},
                                  {1, 1200, 0.4},
                                  {2, 5000, 0.5},
                                  {3, 512, 0.6}}};
    HostParameterChanges outputChanges;
    // Events at 0 and 511 fall in the first piece, 512 becomes offset 0 of the second, and 1299
    // becomes offset 275 of the third.
    HostEvents events{{0, 511, 512, 1299}};
    Vst::ProcessContext context{};
    Vst::ProcessData data;

    HostBlock()
    {
        inBus.numChannels = 2;
        outBus.numChannels = 2;
        if constexpr (sizeof(Sample) == sizeof(Vst::Sample64))
        {
            inBus.channelBuffers64 = inPointers.data();
            outBus.channelBuffers64 = outPointers.data();
        }
        else
        {
            inBus.channelBuffers32 = inPointers.data();
            outBus.channelBuffers32 = outPointers.data();
        }

        // Marks the context's continuous time, system time, tempo and musical position as valid,
        // so the pieces are expected to advance each of them.
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid |
                        Vst::ProcessContext::kSystemTimeValid | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kProjectTimeMusicValid;
        // At 48000 Hz and 120 beats a minute a beat lasts 24000 samples, so 512 samples add
        // 512/24000 beats and 10,666,666 whole nanoseconds of system time.
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
        context.projectTimeSamples = 96000;
        context.continousTimeSamples = 7;
        context.systemTime = 5'000'000'000;
        context.projectTimeMusic = 4.0;

        // The symbolic sample size must agree with the pointer array filled above, otherwise the
        // pieces would read the wrong bus pointers.
        data.symbolicSampleSize =
            sizeof(Sample) == sizeof(Vst::Sample64) ? Vst::kSample64 : Vst::kSample32;
        // Longer than `announced`, so process() has to cut the block instead of passing it
        // through.
        data.numSamples = length;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputChanges;
        data.inputEvents = &events;
        data.processContext = &context;
    }
};

// Hands the host block to process() with 512 announced and records each piece the callback
// receives, in order.
template <typename Sample> std::vector<SeenPiece> cut(BlockPieces& pieces, HostBlock<Sample>& block)
{
    std::vector<SeenPiece> seen;
    const auto result = pieces.process(
        block.data, announced,
        [&](Vst::ProcessData& piece)
        {
            seen.push_back(see(piece, block.inPointers.data(), block.outPointers.data()));
            // Accepting every piece lets the cutting run through to the block's end.
            return kResultTrue;
        });
    EXPECT_EQ(result, kResultTrue);
    return seen;
}

void expectPieces(const std::vector<SeenPiece>& seen)
{
    using Points = std::map<Vst::ParamID, std::vector<std::pair<int32, double>>>;
    using Events = std::vector<std::pair<int32, int16>>;
    // Parameter 1's point at -5 lands at offset 0 and its point at 600 at 88 in the second piece,
    // parameter 2's point at 5000 lands on the last sample (275), and parameter 3's point at 512
    // becomes offset 0 of the second piece.
    const std::vector<SeenPiece> expected = {
        {512,
         {0, 0},
         {0, 0},
         Points{{1, {{0, 0.1}, {100, 0.2}}}},
         Events{{0, 0}, {511, 1}},
         96000,
         7,
         5'000'000'000,
         4.0,
         false},
        {512,
         {512, 512},
         {512, 512},
         Points{{1, {{88, 0.3}}}, {3, {{0, 0.6}}}},
         Events{{0, 2}},
         96512,
         519,
         5'010'666'666,
         4.0 + 512.0 / 24000.0,
         false},
        {276,
         {1024, 1024},
         {1024, 1024},
         Points{{1, {{176, 0.4}}}, {2, {{275, 0.5}}}},
         Events{{275, 3}},
         97024,
         1031,
         5'021'333'333,
         4.0 + 1024.0 / 24000.0,
         true},
    };

    // A count mismatch stops here, so the loop below never indexes past either vector.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(seen[i].numSamples, expected[i].numSamples);
        EXPECT_EQ(seen[i].inputStarts, expected[i].inputStarts);
        EXPECT_EQ(seen[i].outputStarts, expected[i].outputStarts);
        EXPECT_EQ(seen[i].points, expected[i].points);
        EXPECT_EQ(seen[i].events, expected[i].events);
        EXPECT_EQ(seen[i].projectTimeSamples, expected[i].projectTimeSamples);
        EXPECT_EQ(seen[i].continousTimeSamples, expected[i].continousTimeSamples);
        EXPECT_EQ(seen[i].systemTime, expected[i].systemTime);
        EXPECT_DOUBLE_EQ(seen[i].projectTimeMusic, expected[i].projectTimeMusic);
        EXPECT_EQ(seen[i].hasOutputChanges, expected[i].hasOutputChanges);
    }
}

TEST(BlockPieces, LongBlockReachesTheFrameworkInAnnouncedPieces)
{
    // One BlockPieces cuts both blocks, and the 64-bit block must give exactly the pieces the
    // 32-bit one did.
    BlockPieces pieces;
    {
        SCOPED_TRACE("32-bit");
        HostBlock<Vst::Sample32> block;
        expectPieces(cut(pieces, block));
    }
    {
        SCOPED_TRACE("64-bit");
        HostBlock<Vst::Sample64> block;
        expectPieces(cut(pieces, block));
    }
}

// A host that lists points or events out of order has some of them reach a neighbouring piece;
// there they sit at the piece's nearer end, never at an offset outside it.
TEST(BlockPieces, OutOfOrderPointsAndEventsStayWithinThePieceTheyReach)
{
    using Points = std::map<Vst::ParamID, std::vector<std::pair<int32, double>>>;
    using Events = std::vector<std::pair<int32, int16>>;

    BlockPieces pieces;
    HostBlock<Vst::Sample32> block;
    // Assignment keeps the member's address, which block.data already points at, so the new list
    // reaches process().
    block.changes = HostParameterChanges({{1, 600, 0.3}, {1, 100, 0.2}});
    block.events = HostEvents({600, 100});
    // The point at 600 is listed first and lands on the first piece's last sample; the point at
    // 100, listed after it, lands at the start of the second piece, and the third piece gets
    // nothing.
    const auto seen = cut(pieces, block);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].points, (Points{{1, {{511, 0.3}}}}));
    EXPECT_EQ(seen[0].events, (Events{{511, 0}}));
    EXPECT_EQ(seen[1].points, (Points{{1, {{0, 0.2}}}}));
    EXPECT_EQ(seen[1].events, (Events{{0, 1}}));
    EXPECT_EQ(seen[2].points, Points{});
    EXPECT_EQ(seen[2].events, Events{});
}

// A faulty host's transport: a piece's sample positions stop at the ends of int64 instead of
// wrapping, and a system time or musical position the rate and tempo cannot advance to a number
// that fits stays as the host gave it. The host's block and 120 beats a minute otherwise.
TEST(BlockPieces, HostileTransportNumbersStayWithinRange)
{
    using Positions = std::array<int64, 3>;
    using Music = std::array<double, 3>;
    constexpr auto top = std::numeric_limits<int64>::max();
    constexpr auto bottom = std::numeric_limits<int64>::min();
    constexpr auto largest = std::numeric_limits<double>::max();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // The host's block as HostBlock hands it over, advanced by 0, 512 and 1024 samples.
    constexpr Positions project{96000, 96512, 97024};
    constexpr Positions continuous{7, 519, 1031};
    constexpr Positions system{5'000'000'000, 5'010'666'666, 5'021'333'333};
    // Expected wherever the rate or tempo cannot advance a value: every piece then repeats the
    // host's value.
    constexpr Positions systemAsGiven{5'000'000'000, 5'000'000'000, 5'000'000'000};
    constexpr Music music{4.0, 4.0 + 512.0 / 24000.0, 4.0 + 1024.0 / 24000.0};
    constexpr Music musicAsGiven{4.0, 4.0, 4.0};

    struct Case
    {
        const char* name;
        // A plain function pointer, so each case's lambda captures nothing and can only change the
        // context passed to it.
        void (*spoil)(Vst::ProcessContext&);
        Positions projectTimeSamples;
        Positions continousTimeSamples;
        Positions systemTime;
        Music projectTimeMusic;
    };
    const Case cases[] = {
        {"NaN sample rate", [](auto& c) { c.sampleRate = nan; }, project, continuous, systemAsGiven,
         musicAsGiven},
        // 512 samples take 5.12e302 seconds: too many nanoseconds for an int64, while a double
        // still holds the beats.
        {"sample rate of 1e-300", [](auto& c) { c.sampleRate = 1e-300; }, project, continuous,
         systemAsGiven, Music{4.0, 1.024e303, 2.048e303}},
        {"sample rate of -0", [](auto& c) { c.sampleRate = -0.0; }, project, continuous,
         systemAsGiven, musicAsGiven},
        {"negative sample rate", [](auto& c) { c.sampleRate = -48000.0; }, project, continuous,
         systemAsGiven, musicAsGiven},
        {"positions at the top",
         [](auto& c) { c.projectTimeSamples = c.continousTimeSamples = top; },
         Positions{top, top, top}, Positions{top, top, top}, system, music},
        {"positions near the top",
         [](auto& c)
         {
             // Chosen so the second piece still fits below the top (top - 88) while the third
             // would pass it by 424 and therefore stops at the top; continuous time passes it by
             // 24.
             c.projectTimeSamples = top - 600;
             c.continousTimeSamples = top - 1000;
         },
         Positions{top - 600, top - 88, top}, Positions{top - 1000, top - 488, top}, system, music},
        {"positions at the bottom",
         [](auto& c) { c.projectTimeSamples = c.continousTimeSamples = bottom; },
         Positions{bottom, bottom + 512, bottom + 1024},
         Positions{bottom, bottom + 512, bottom + 1024}, system, music},
        {"system time at the top", [](auto& c) { c.systemTime = top; }, project, continuous,
         Positions{top, top, top}, music},
        {"largest tempo at the largest position",
         [](auto& c) { c.tempo = c.projectTimeMusic = largest; }, project, continuous, system,
         Music{largest, largest, largest}},
        {"infinite tempo", [](auto& c) { c.tempo = infinity; }, project, continuous, system,
         musicAsGiven},
        {"NaN tempo", [](auto& c) { c.tempo = nan; }, project, continuous, system, musicAsGiven},
    };

    BlockPieces pieces;
    // A fresh HostBlock per case, so one case's spoiled context never reaches the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostBlock<Vst::Sample32> block;
        c.spoil(block.context);
        const auto seen = cut(pieces, block);

        ASSERT_EQ(seen.size(), 3u);
        for (size_t i = 0; i < seen.size(); ++i)
        {
            SCOPED_TRACE("piece " + std::to_string(i));
            EXPECT_EQ(seen[i].projectTimeSamples, c.projectTimeSamples[i]);
            EXPECT_EQ(seen[i].continousTimeSamples, c.continousTimeSamples[i]);
            EXPECT_EQ(seen[i].systemTime, c.systemTime[i]);
            // EXPECT_DOUBLE_EQ allows four steps, and infinity is one past the largest double.
            EXPECT_TRUE(std::isfinite(seen[i].projectTimeMusic)) << seen[i].projectTimeMusic;
            // With a largest tempo at the largest position, advancing the music overflows, so the
            // position stays at the largest double instead of becoming infinity.
            EXPECT_DOUBLE_EQ(seen[i].projectTimeMusic, c.projectTimeMusic[i]);
        }
    }
}

TEST(BlockPieces, BlockOfTheAnnouncedSizePassesAsItCame)
{
    BlockPieces pieces;
    HostBlock<Vst::Sample32> block;
    // Blocks of 0, 1 and exactly 512 samples are not cut: the callback runs once and receives the
    // host's own ProcessData by address.
    for (const auto size : {0, 1, announced})
    {
        block.data.numSamples = size;
        int calls = 0;
        EXPECT_EQ(pieces.process(block.data, announced,
                                 [&](Vst::ProcessData& piece)
                                 {
                                     ++calls;
                                     EXPECT_EQ(&piece, &block.data);
                                     return kResultTrue;
                                 }),
                  kResultTrue);
        EXPECT_EQ(calls, 1) << size << " samples";
    }
}

TEST(BlockPieces, BlocksTheViewsCannotHoldAreRefusedWhole)
{
    struct Case
    {
        const char* name;
        int32 maximum;
        void (*spoil)(HostBlock<Vst::Sample32>&);
        tresult expected;
    };
    // Static so the captureless spoil lambdas can reach them; holding maxBuses + 1 buses, one more
    // than a piece can hold.
    static std::array<Vst::AudioBusBuffers, BlockPieces::maxBuses + 1> manyBuses;
    static HostParameterChanges manyQueues = []
    {
        std::vector<ParameterPoint> points;
        // The `<=` creates maxQueues + 1 queues, ids 0 through maxQueues, one point each.
        for (unsigned id = 0; id <= (unsigned)BlockPieces::maxQueues; ++id)
            points.push_back({id, 0, 0.5});
        return HostParameterChanges(points);
    }();

    // A negative length is refused as an invalid argument, while a missing announced size or views
    // that cannot hold the block's buses, channels or queues are refused with kResultFalse.
    const Case cases[] = {
        {"negative length", announced, [](auto& b) { b.data.numSamples = -1; }, kInvalidArgument},
        {"no announced size", 0, [](auto&) {}, kResultFalse},
        {"more buses than held", announced,
         [](auto& b)
         {
             b.data.inputs = manyBuses.data();
             b.data.numInputs = (int32)manyBuses.size();
         },
         kResultFalse},
        {"more channels than held", announced,
         [](auto& b) { b.outBus.numChannels = BlockPieces::maxChannels + 1; }, kResultFalse},
        {"negative channel count", announced, [](auto& b) { b.inBus.numChannels = -2; },
         kResultFalse},
        {"bus count without buses", announced, [](auto& b) { b.data.outputs = nullptr; },
         kResultFalse},
        {"more parameters than held", announced,
         [](auto& b) { b.data.inputParameterChanges = &manyQueues; }, kResultFalse},
    };

    BlockPieces pieces;
    for (const auto& c : cases)
    {
        HostBlock<Vst::Sample32> block;
        c.spoil(block);
        int calls = 0;
        EXPECT_EQ(pieces.process(block.data, c.maximum,
                                 [&](Vst::ProcessData&)
                                 {
                                     ++calls;
                                     return kResultTrue;
                                 }),
                  c.expected)
            << c.name;
        // A refused block never reaches the framework, not even as a first piece.
        EXPECT_EQ(calls, 0) << c.name;
    }
}

TEST(BlockPieces, PieceTheFrameworkRefusesEndsTheBlock)
{
    BlockPieces pieces;
    HostBlock<Vst::Sample32> block;
    int calls = 0;
    EXPECT_EQ(pieces.process(block.data, announced,
                             [&](Vst::ProcessData&)
                             { return ++calls == 2 ? kResultFalse : kResultTrue; }),
              kResultFalse);
    EXPECT_EQ(calls, 2);
}
} // namespace
