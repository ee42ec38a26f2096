// Process calls that break the rules of IAudioProcessor::process, as a faulty host might send
// them, through each built VST 3 module beside well-formed calls of the same kinds. Nothing may
// crash, read past the host's arrays or compute with numbers out of range (the sanitized build runs
// this test to see that); bus structs beyond the plug-in's own are never read; a call whose buses
// cannot be read is refused, or, with no samples, passes on only its parameter changes; whatever
// is refused leaves every output it can safely reach silent at the width the call declares, never
// the stale audio the host's buffer held. Each call is followed by a well-formed block, which must
// sound as it does after the call a correct host would have made in its place: the plug-in goes on
// working, and has heard of the call exactly what it should (its parameter change, its audio, or
// nothing).
#include "common/BundleCases.h"
#include "common/HostParameterChanges.h"
#include "common/Vst3Processor.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Steinberg;
using PluginCase = quorbell::test::BundleCase;
using quorbell::test::largestDifference;
using quorbell::test::ParameterPoint;
using quorbell::test::Vst3Processor;
using Start = Vst3Processor::Start;

const auto& plugins = quorbell::test::bundleCases;

constexpr double sampleRate = 44100.0;
constexpr int announced = 512;
constexpr int blockLength = 256;
constexpr float stale = 0.75f; // what the host's output buffer holds before each call

// A stereo call as a correct host builds it: input and output channels of its own, exactly as
// many channel pointers as each bus has (so that reading past them shows under AddressSanitizer),
// stale audio in the output, and the given parameter points.
struct HostCall
{
    HostCall(int length, float peak, const std::vector<ParameterPoint>& points)
        : in(quorbell::test::testSignal(2, length, peak, sampleRate)),
          out(2, std::vector<float>((size_t)length, stale)), inChannels{in[0].data(), in[1].data()},
          outChannels{out[0].data(), out[1].data()}, in64(2, std::vector<double>((size_t)length)),
          out64(2, std::vector<double>((size_t)length, stale)), inChannels64{in64[0].data(),
                                                                             in64[1].data()},
          outChannels64{out64[0].data(), out64[1].data()}, inBuses(1), outBuses(1), changes(points)
    {
        inBuses[0].numChannels = 2;
        inBuses[0].channelBuffers32 = inChannels.data();
        outBuses[0].numChannels = 2;
        outBuses[0].channelBuffers32 = outChannels.data();

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = length;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = inBuses.data();
        data.outputs = outBuses.data();
        data.inputParameterChanges = &changes;
    }

    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    // A parameter flush: no samples and no buses.
    void dropBuses()
    {
        data.numInputs = 0;
        data.numOutputs = 0;
        data.inputs = nullptr;
        data.outputs = nullptr;
    }

    // More buses than the plug-in has, each a copy of the first.
    void addBuses(int inputs, int outputs)
    {
        inBuses.resize(inBuses.size() + (size_t)inputs, inBuses[0]);
        outBuses.resize(outBuses.size() + (size_t)outputs, outBuses[0]);
        data.numInputs = (int32)inBuses.size();
        data.numOutputs = (int32)outBuses.size();
        data.inputs = inBuses.data();
        data.outputs = outBuses.data();
    }

    // 64-bit buses of the same audio, declared as such.
    void useDoubles()
    {
        for (size_t c = 0; c < in.size(); ++c)
            std::copy(in[c].begin(), in[c].end(), in64[c].begin());
        inBuses[0].channelBuffers64 = inChannels64.data();
        outBuses[0].channelBuffers64 = outChannels64.data();
        data.symbolicSampleSize = Vst::kSample64;
    }

    // A transport at the given rate and positions, with every field the plug-in is told of valid.
    void playAt(double rate, std::int64_t position)
    {
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kSystemTimeValid |
                        Vst::ProcessContext::kContTimeValid |
                        Vst::ProcessContext::kProjectTimeMusicValid |
                        Vst::ProcessContext::kTempoValid;
        context.sampleRate = rate;
        context.projectTimeSamples = position;
        context.continousTimeSamples = position;
        context.systemTime = position;
        context.tempo = 120.0;
        context.projectTimeMusic = 1.0e300;
        data.processContext = &context;
    }

    // Whether every output channel the call points at still holds `value`, at the width the call
    // declares.
    bool outputsHold(float value) const
    {
        const auto holds = [value](const auto& channels, const auto& pointers)
        {
            for (size_t c = 0; c < channels.size(); ++c)
                if (pointers[c] != nullptr &&
                    !std::all_of(channels[c].begin(), channels[c].end(),
                                 [value](auto sample) { return sample == value; }))
                    return false;
            return true;
        };
        return data.symbolicSampleSize == Vst::kSample64 ? holds(out64, outChannels64)
                                                         : holds(out, outChannels);
    }

    Vst3Processor::Channels in;
    Vst3Processor::Channels out;
    std::vector<float*> inChannels;
    std::vector<float*> outChannels;
    std::vector<std::vector<double>> in64;
    std::vector<std::vector<double>> out64;
    std::vector<double*> inChannels64;
    std::vector<double*> outChannels64;
    std::vector<Vst::AudioBusBuffers> inBuses;
    std::vector<Vst::AudioBusBuffers> outBuses;
    quorbell::test::HostParameterChanges changes;
    Vst::ProcessContext context{};
    Vst::ProcessData data;
};

// What a call gives the plug-in to hear: the call a correct host would have made in its place.
enum class Heard
{
    nothing,
    parameter, // a flush with its parameter change
    silence,   // a block of silence with its parameter change
    audio      // the call's audio with its parameter change
};

// What the call must leave in the host's output.
enum class Output
{
    unreachable, // no channel of it can be written safely, or the call has no samples
    silent,      // every channel the call points at holds zeros
    untouched,   // the call declares no width it could be written at: the stale audio stays
    asHeard      // what the plug-in gives for what it heard
};

struct Shape
{
    const char* name;
    Start start;
    // What the host does between its setup and the call; the reference instance does it too.
    void (*before)(Vst3Processor&);
    int length;
    void (*spoil)(HostCall&);
    int answer;
    Heard heard;
    Output output;
};

void nothingBefore(Vst3Processor&) {}
void asBuilt(HostCall&) {}

const Shape shapes[] = {
    // Calls no host may send.
    {"FlushWithNullBusArrays", Start::processing, nothingBefore, 0,
     [](HostCall& c) { c.data.inputs = c.data.outputs = nullptr; }, kResultTrue, Heard::parameter,
     Output::unreachable},
    {"NullInputArray", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.inputs = nullptr; }, kResultFalse, Heard::nothing, Output::silent},
    {"NullOutputArray", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.outputs = nullptr; }, kResultFalse, Heard::nothing,
     Output::unreachable},
    {"OutputClaimsAbillionChannels", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.outBuses[0].numChannels = 1 << 30; }, kResultFalse, Heard::nothing,
     Output::silent},
    {"InputClaimsThreeChannels", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.inBuses[0].numChannels = 3; }, kResultFalse, Heard::nothing,
     Output::silent},
    {"SixtyFourBitsAfterA32BitSetup", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.useDoubles(); }, kResultFalse, Heard::nothing, Output::silent},
    {"SampleSizeOfNoKnownWidth", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.symbolicSampleSize = 2; }, kResultFalse, Heard::nothing,
     Output::untouched},
    {"LongBlockAtRateNaNAtTheEndOfTime", Start::processing, nothingBefore, 1300,
     [](HostCall& c) {
         c.playAt(std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<std::int64_t>::max());
     },
     kResultTrue, Heard::audio, Output::asHeard},
    {"LongBlockAtAVanishingRate", Start::processing, nothingBefore, 1300,
     [](HostCall& c) { c.playAt(1.0e-300, std::numeric_limits<std::int64_t>::max() - 1000); },
     kResultTrue, Heard::audio, Output::asHeard},
    {"AfterASetupOfNoSamples", Start::processing,
     [](Vst3Processor& host) { EXPECT_EQ(host.setup(0), kInvalidArgument); }, blockLength, asBuilt,
     kResultTrue, Heard::audio, Output::asHeard},
    // Bus structs beyond the plug-in's own are never read, however they are formed: each call
    // sounds as the same call without them.
    {"MoreBusesThanThePlugin", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.addBuses(1, 1); }, kResultTrue, Heard::audio, Output::asHeard},
    {"LongBlockWithNineOutputBuses", Start::processing, nothingBefore, 2 * announced,
     [](HostCall& c) { c.addBuses(0, 8); }, kResultTrue, Heard::audio, Output::asHeard},
    {"SecondOutputBusClaimsAbillionChannels", Start::processing, nothingBefore, blockLength,
     [](HostCall& c)
     {
         c.addBuses(0, 1);
         c.outBuses[1].numChannels = 1 << 30;
     },
     kResultTrue, Heard::audio, Output::asHeard},
    {"SecondOutputBusClaimsMinusOneChannel", Start::processing, nothingBefore, blockLength,
     [](HostCall& c)
     {
         c.addBuses(0, 1);
         c.outBuses[1].numChannels = -1;
     },
     kResultTrue, Heard::audio, Output::asHeard},
    {"FlushWithSecondOutputBusClaimingAbillionChannels", Start::processing, nothingBefore, 0,
     [](HostCall& c)
     {
         c.addBuses(0, 1);
         c.outBuses[1].numChannels = 1 << 30;
     },
     kResultTrue, Heard::parameter, Output::unreachable},
    {"TwoOutputBusesInAnArrayOfOne", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.numOutputs = 2; }, kResultTrue, Heard::audio, Output::asHeard},
    {"FlushWithTwoOutputBusesInAnArrayOfOne", Start::processing, nothingBefore, 0,
     [](HostCall& c) { c.data.numOutputs = 2; }, kResultTrue, Heard::parameter,
     Output::unreachable},
    {"AbillionInputBusesInAnArrayOfOne", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.numInputs = 1 << 30; }, kResultTrue, Heard::audio, Output::asHeard},
    // A long block that the pieces it is cut into cannot hold is refused whole, and silent.
    {"LongBlockWithMoreParameterQueuesThanItCanHold", Start::processing, nothingBefore,
     2 * announced,
     [](HostCall& c)
     {
         std::vector<ParameterPoint> points;
         for (unsigned id = 0; id < 1000; ++id)
             points.push_back({100000 + id, 0, 0.5});
         c.changes = quorbell::test::HostParameterChanges(points);
     },
     kResultFalse, Heard::nothing, Output::silent},
    // Calls the plug-in already took safely, which must sound as they did.
    {"FlushWithoutBuses", Start::processing, nothingBefore, 0, [](HostCall& c) { c.dropBuses(); },
     kResultTrue, Heard::parameter, Output::unreachable},
    {"InputWithoutChannelArray", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.inBuses[0].channelBuffers32 = nullptr; }, kResultTrue, Heard::silence,
     Output::asHeard},
    {"OutputWithoutChannelArray", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.outBuses[0].channelBuffers32 = nullptr; }, kResultTrue, Heard::audio,
     Output::unreachable},
    {"InputChannelNull", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.inChannels[1] = nullptr; }, kResultTrue, Heard::silence, Output::asHeard},
    {"OutputChannelNull", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.outChannels[1] = nullptr; }, kResultTrue, Heard::audio, Output::silent},
    {"NegativeLength", Start::processing, nothingBefore, blockLength,
     [](HostCall& c) { c.data.numSamples = -1; }, kInvalidArgument, Heard::nothing,
     Output::unreachable},
    {"WellFormed", Start::processing, nothingBefore, blockLength, asBuilt, kResultTrue,
     Heard::audio, Output::asHeard},
    {"WellFormedLong", Start::processing, nothingBefore, 1300, asBuilt, kResultTrue, Heard::audio,
     Output::asHeard},
    {"BeforeActivation", Start::setUpOnly, nothingBefore, blockLength, asBuilt, kResultTrue,
     Heard::audio, Output::asHeard},
    {"AfterDeactivation", Start::processing, [](Vst3Processor& host) { host.deactivate(); },
     blockLength, asBuilt, kResultTrue, Heard::audio, Output::asHeard},
    {"SecondSetupWhileActive", Start::processing,
     [](Vst3Processor& host) { EXPECT_EQ(host.setup(announced), kResultTrue); }, blockLength,
     asBuilt, kResultTrue, Heard::audio, Output::asHeard},
};

void PrintTo(const PluginCase& plugin, std::ostream* os)
{
    *os << plugin.name;
}

void PrintTo(const Shape& shape, std::ostream* os)
{
    *os << shape.name;
}

// The parameter change each call carries: the plug-in's parameter moved away from its default, at
// the start of the block.
std::vector<ParameterPoint> parameterPoint(const PluginCase& plugin)
{
    const Vst3Processor probe(plugin.bundle, 2, announced, sampleRate);
    EXPECT_EQ(probe.error(), "");
    const auto id = probe.parameterId(plugin.parameter);
    EXPECT_TRUE(id.has_value()) << "no parameter " << plugin.parameter;
    return {{id.value_or(0), 0, plugin.early}};
}

// A well-formed block after whatever came before, as the host's output.
Vst3Processor::Channels nextBlock(Vst3Processor& host, const PluginCase& plugin)
{
    HostCall next(blockLength, plugin.peak, {});
    EXPECT_EQ(host.process(next.data), kResultTrue) << "the block after the call";
    return next.out;
}

class MalformedProcessTest : public testing::TestWithParam<std::tuple<PluginCase, Shape>>
{
};

TEST_P(MalformedProcessTest, AnswersAndSoundsAsACorrectCallWould)
{
    const auto& [plugin, shape] = GetParam();
    const auto points = parameterPoint(plugin);

    Vst3Processor host(plugin.bundle, 2, announced, sampleRate, shape.start);
    Vst3Processor reference(plugin.bundle, 2, announced, sampleRate, shape.start);
    ASSERT_EQ(host.error(), "");
    ASSERT_EQ(reference.error(), "");
    shape.before(host);
    shape.before(reference);

    HostCall call(shape.length, plugin.peak, points);
    shape.spoil(call);
    EXPECT_EQ(host.process(call.data), shape.answer);

    const auto heardLength =
        shape.heard == Heard::silence || shape.heard == Heard::audio ? shape.length : 0;
    HostCall correct(heardLength, shape.heard == Heard::audio ? plugin.peak : 0.0f, points);
    if (shape.heard == Heard::parameter)
        correct.dropBuses();
    if (shape.heard != Heard::nothing)
        EXPECT_EQ(reference.process(correct.data), kResultTrue);

    switch (shape.output)
    {
    case Output::unreachable:
        break;
    case Output::silent:
        EXPECT_TRUE(call.outputsHold(0.0f));
        break;
    case Output::untouched:
        EXPECT_TRUE(call.outputsHold(stale));
        break;
    case Output::asHeard:
        EXPECT_LE(largestDifference(call.out, correct.out), plugin.bound);
        break;
    }

    EXPECT_LE(largestDifference(nextBlock(host, plugin), nextBlock(reference, plugin)),
              plugin.bound);
}

std::string caseName(const testing::TestParamInfo<MalformedProcessTest::ParamType>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Bundles, MalformedProcessTest,
                         testing::Combine(testing::ValuesIn(plugins), testing::ValuesIn(shapes)),
                         caseName);

// The fixture itself: the block after a call must tell whether the call's parameter change was
// heard, or a refused call that passed it on (or a flush that lost it) would go unseen.
TEST(MalformedProcessFixture, TheParameterChangeIsHeardInTheNextBlock)
{
    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE(plugin.name);
        Vst3Processor changed(plugin.bundle, 2, announced, sampleRate);
        Vst3Processor unchanged(plugin.bundle, 2, announced, sampleRate);
        ASSERT_EQ(changed.error(), "");
        ASSERT_EQ(unchanged.error(), "");

        HostCall flush(0, plugin.peak, parameterPoint(plugin));
        flush.dropBuses();
        ASSERT_EQ(changed.process(flush.data), kResultTrue);
        EXPECT_GT(largestDifference(nextBlock(changed, plugin), nextBlock(unchanged, plugin)),
                  100.0f * plugin.bound);
    }
}
} // namespace
