// The check of a process call's buses on its own, with a stand-in for the framework: what the
// bundles cannot show from outside (that a well-formed call reaches the framework as the very
// struct the host sent, what a flush is reduced to, that bus structs beyond the component's are
// never handed on, which channels a refusal clears, 64-bit buses).
#include "vst3/ArrangedBuses.h"
#include "common/HostParameterChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using namespace Steinberg;
using quorbell::vst3::ArrangedBuses;

constexpr int32 length = 64;
constexpr double stale = 0.75;

// What the framework is handed.
enum class Reached
{
    asItCame,     // the host's own call
    withOwnBuses, // a copy of it with only the component's buses
    withoutBuses,
    never
};

// The parts of a call that a case spoils: one stereo input bus, room for a second output bus (a
// copy of the first) beyond the component's one, and the sample size of the host's setup (the
// call's own, until a case changes it).
struct Buses
{
    std::array<Vst::AudioBusBuffers, 1> in;
    std::array<Vst::AudioBusBuffers, 2> out;
    Vst::ProcessData data;
    int32 setupSampleSize = Vst::kSample32;
};

template <typename Sample> struct Call : Buses
{
    std::array<std::vector<Sample>, 2> inChannels{std::vector<Sample>(length, 0.25),
                                                  std::vector<Sample>(length, 0.25)};
    std::array<std::vector<Sample>, 2> outChannels{std::vector<Sample>(length, stale),
                                                   std::vector<Sample>(length, stale)};
    // Exactly two pointers each, so that reading a third shows under AddressSanitizer.
    std::vector<Sample*> inPointers{inChannels[0].data(), inChannels[1].data()};
    std::vector<Sample*> outPointers{outChannels[0].data(), outChannels[1].data()};
    quorbell::test::HostParameterChanges changes{{{7, 0, 0.5}}};

    Call()
    {
        in[0].numChannels = 2;
        out[0].numChannels = 2;
        if constexpr (sizeof(Sample) == sizeof(Vst::Sample64))
        {
            in[0].channelBuffers64 = inPointers.data();
            out[0].channelBuffers64 = outPointers.data();
        }
        else
        {
            in[0].channelBuffers32 = inPointers.data();
            out[0].channelBuffers32 = outPointers.data();
        }
        out[1] = out[0];

        data.symbolicSampleSize =
            sizeof(Sample) == sizeof(Vst::Sample64) ? Vst::kSample64 : Vst::kSample32;
        setupSampleSize = data.symbolicSampleSize;
        data.numSamples = length;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = in.data();
        data.outputs = out.data();
        data.inputParameterChanges = &changes;
    }
};

struct Case
{
    const char* name;
    void (*spoil)(Buses&);
    tresult framework; // the stand-in's answer, where it is called
    Reached reached;
    tresult answer;
    std::array<bool, 2> cleared; // the host's output channels left at 0, else left stale
};

const Case cases[] = {
    {"well formed", [](Buses&) {}, kResultTrue, Reached::asItCame, kResultTrue, {false, false}},
    {"a bus switched off, without channels",
     [](Buses& b) { b.in[0].numChannels = 0; },
     kResultTrue,
     Reached::asItCame,
     kResultTrue,
     {false, false}},
    {"more bus structs than the component has",
     [](Buses& b) { b.data.numOutputs = 2; },
     kResultTrue,
     Reached::withOwnBuses,
     kResultTrue,
     {false, false}},
    {"a bus struct beyond the component's that claims a billion channels",
     [](Buses& b)
     {
         b.data.numOutputs = 2;
         b.out[1].numChannels = 1 << 30;
     },
     kResultFalse,
     Reached::withOwnBuses,
     kResultFalse,
     {true, true}},
    {"more input buses than the array holds",
     [](Buses& b) { b.data.numInputs = 1 << 30; },
     kResultTrue,
     Reached::withOwnBuses,
     kResultTrue,
     {false, false}},
    {"the other sample size than the setup's",
     [](Buses& b)
     {
         b.setupSampleSize =
             b.data.symbolicSampleSize == Vst::kSample32 ? Vst::kSample64 : Vst::kSample32;
     },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {true, true}},
    {"a sample size of no known width",
     [](Buses& b) { b.data.symbolicSampleSize = 2; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {false, false}},
    {"flush of the other sample size",
     [](Buses& b)
     {
         b.data.numSamples = 0;
         b.setupSampleSize =
             b.data.symbolicSampleSize == Vst::kSample32 ? Vst::kSample64 : Vst::kSample32;
     },
     kResultTrue,
     Reached::withoutBuses,
     kResultTrue,
     {false, false}},
    {"refused by the framework",
     [](Buses&) {},
     kResultFalse,
     Reached::asItCame,
     kResultFalse,
     {true, true}},
    {"flush with null bus arrays",
     [](Buses& b)
     {
         b.data.numSamples = 0;
         b.data.inputs = b.data.outputs = nullptr;
     },
     kResultTrue,
     Reached::withoutBuses,
     kResultTrue,
     {false, false}},
    {"null input array",
     [](Buses& b) { b.data.inputs = nullptr; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {true, true}},
    {"null output array",
     [](Buses& b) { b.data.outputs = nullptr; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {false, false}},
    {"negative bus count",
     [](Buses& b) { b.data.numInputs = -1; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {true, true}},
    {"more channels than arranged",
     [](Buses& b) { b.out[0].numChannels = 3; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {true, true}},
    {"fewer channels than arranged",
     [](Buses& b) { b.out[0].numChannels = 1; },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {true, false}},
    {"negative length, null output array",
     [](Buses& b)
     {
         b.data.numSamples = -1;
         b.data.outputs = nullptr;
     },
     kResultTrue,
     Reached::never,
     kResultFalse,
     {false, false}},
};

// One bus each way, of `channels` channels.
void arrange(ArrangedBuses& buses, int32 channels)
{
    for (const auto direction : {Vst::kInput, Vst::kOutput})
        buses.arrange(direction, 1, [channels](int32) { return channels; });
}

template <typename Sample> void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    ArrangedBuses buses;
    arrange(buses, 2);
    Call<Sample> call;
    c.spoil(call);

    const Vst::ProcessData* reached = nullptr;
    Vst::ProcessData seen;
    EXPECT_EQ(buses.process(call.data, call.setupSampleSize,
                            [&](Vst::ProcessData& data)
                            {
                                reached = &data;
                                seen = data;
                                return c.framework;
                            }),
              c.answer);

    switch (c.reached)
    {
    case Reached::asItCame:
        EXPECT_EQ(reached, &call.data);
        break;
    case Reached::withOwnBuses:
        ASSERT_NE(reached, nullptr);
        EXPECT_NE(reached, &call.data);
        EXPECT_EQ(seen.numSamples, call.data.numSamples);
        EXPECT_EQ(seen.numInputs, 1);
        EXPECT_EQ(seen.numOutputs, 1);
        EXPECT_EQ(seen.inputs, call.in.data());
        EXPECT_EQ(seen.outputs, call.out.data());
        EXPECT_EQ(seen.inputParameterChanges, &call.changes);
        break;
    case Reached::withoutBuses:
        ASSERT_NE(reached, nullptr);
        EXPECT_EQ(seen.numSamples, 0);
        EXPECT_EQ(seen.numInputs, 0);
        EXPECT_EQ(seen.numOutputs, 0);
        EXPECT_EQ(seen.inputs, nullptr);
        EXPECT_EQ(seen.outputs, nullptr);
        EXPECT_EQ(seen.inputParameterChanges, &call.changes);
        break;
    case Reached::never:
        EXPECT_EQ(reached, nullptr);
        break;
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto expected = c.cleared[ch] ? Sample{0} : Sample(stale);
        EXPECT_TRUE(std::all_of(call.outChannels[ch].begin(), call.outChannels[ch].end(),
                                [expected](Sample s) { return s == expected; }))
            << "output channel " << ch;
    }
}

TEST(ArrangedBuses, CallsAreCheckedAgainstTheArrangedChannels)
{
    for (const auto& c : cases)
    {
        check<Vst::Sample32>(c);
        check<Vst::Sample64>(c);
    }
}

// The arrangement last recorded holds: a stereo call is refused once the buses are mono, and a
// mono call taken.
TEST(ArrangedBuses, TheLatestArrangementHolds)
{
    ArrangedBuses buses;
    arrange(buses, 2);
    arrange(buses, 1);

    Call<Vst::Sample32> call;
    const auto framework = [](Vst::ProcessData&) { return kResultTrue; };
    EXPECT_EQ(buses.process(call.data, Vst::kSample32, framework), kResultFalse);
    call.in[0].numChannels = 1;
    call.out[0].numChannels = 1;
    EXPECT_EQ(buses.process(call.data, Vst::kSample32, framework), kResultTrue);
}
} // namespace
