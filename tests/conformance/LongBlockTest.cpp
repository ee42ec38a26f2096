// A host that sends a block longer than the maximum it announced in setupProcessing, through each
// built VST 3 module, mono and stereo: the block must be processed as the same audio sent in
// blocks of the announced size, with a parameter change inside the long block taking effect in
// the piece it falls in, and nothing written outside the plug-in's buffers (the sanitized build
// runs this test to see the last part).
#include "common/BundleCases.h"
#include "common/Vst3Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace
{
using PluginCase = quorbell::test::BundleCase;
using quorbell::test::largestDifference;
using quorbell::test::ParameterPoint;
using quorbell::test::testSignal;
using quorbell::test::Vst3Processor;

const auto& plugins = quorbell::test::bundleCases;

constexpr double sampleRate = 44100.0;
constexpr int announced = 512;
constexpr int processed = 0; // kResultTrue

const int channelCounts[] = {1, 2};
const int lengths[] = {513, 521, 1300, 4096};

// The audio through a fresh instance, as blocks of `blockSize` samples; each point goes to the
// block its offset falls in.
Vst3Processor::Channels processInBlocks(const PluginCase& plugin, int numChannels,
                                        const Vst3Processor::Channels& input, int blockSize,
                                        const std::vector<ParameterPoint>& points,
                                        int maxBlock = announced)
{
    Vst3Processor host(plugin.bundle, numChannels, maxBlock, sampleRate);
    EXPECT_EQ(host.error(), "");
    auto output = input;
    if (!host.error().empty())
        return output;

    const auto length = (int)input[0].size();
    for (int start = 0; start < length; start += blockSize)
    {
        const auto size = std::min(blockSize, length - start);
        std::vector<ParameterPoint> inBlock;
        for (const auto& point : points)
            if (point.offset >= start && point.offset < start + size)
                inBlock.push_back({point.id, point.offset - start, point.value});
        EXPECT_EQ(host.process(input, output, start, size, inBlock), processed)
            << "block at " << start;
    }
    return output;
}

class LongBlockTest : public testing::TestWithParam<std::tuple<PluginCase, int, int>>
{
};

TEST_P(LongBlockTest, SoundsAsTheSameAudioInAnnouncedBlocks)
{
    const auto& [plugin, numChannels, length] = GetParam();

    unsigned id = 0;
    {
        const Vst3Processor probe(plugin.bundle, numChannels, announced, sampleRate);
        ASSERT_EQ(probe.error(), "");
        const auto found = probe.parameterId(plugin.parameter);
        ASSERT_TRUE(found.has_value()) << "no parameter " << plugin.parameter;
        id = *found;
    }

    const auto input = testSignal(numChannels, length, plugin.peak, sampleRate);
    // The second point lies in the middle of what follows the first announced block, so in the
    // second piece or a later one.
    const std::vector<ParameterPoint> points = {
        {id, 100, plugin.early},
        {id, announced + (length - announced) / 2, plugin.late},
    };

    const auto whole = processInBlocks(plugin, numChannels, input, length, points);
    const auto inPieces = processInBlocks(plugin, numChannels, input, announced, points);
    EXPECT_LE(largestDifference(whole, inPieces), plugin.bound);

    // The fixture itself: the later value, taken from the start, must sound clearly different,
    // or a change given to the wrong piece would pass unseen.
    const auto lateFromStart =
        processInBlocks(plugin, numChannels, input, announced, {{id, 0, plugin.late}, points[1]});
    EXPECT_GT(largestDifference(lateFromStart, inPieces), 100.0f * plugin.bound);
}

std::string caseName(const testing::TestParamInfo<LongBlockTest::ParamType>& info)
{
    const auto& [plugin, numChannels, length] = info.param;
    return std::string(plugin.name) + (numChannels == 1 ? "Mono" : "Stereo") +
           std::to_string(length);
}

INSTANTIATE_TEST_SUITE_P(Bundles, LongBlockTest,
                         testing::Combine(testing::ValuesIn(plugins),
                                          testing::ValuesIn(channelCounts),
                                          testing::ValuesIn(lengths)),
                         caseName);

// A host that never calls setupProcessing leaves the framework at its default block size, which
// a longer block must not overrun either; blocks up to that size pass whole.
TEST(LongBlockWithoutSetup, SoundsAsTheSameAudioInDefaultBlocks)
{
    constexpr int frameworkDefault = 1024;
    constexpr int length = 2 * frameworkDefault + 300;

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE(plugin.name);
        const auto input = testSignal(2, length, plugin.peak, sampleRate);
        const auto whole = processInBlocks(plugin, 2, input, length, {}, 0);
        const auto inPieces = processInBlocks(plugin, 2, input, frameworkDefault, {}, 0);
        EXPECT_LE(largestDifference(whole, inPieces), plugin.bound);
    }
}

// A long block that the component's piece views cannot hold (here: more parameter queues than
// they have room for) is refused whole, and leaves silence: the host must not play the stale audio
// its output buffer held.
TEST(LongBlockRefusal, BlockBeyondTheViewsIsRefusedSilent)
{
    constexpr int length = 1300;
    constexpr float stale = 7.0f;

    Vst3Processor host(KESTRUM_VST3_PATH, 2, announced, sampleRate);
    ASSERT_EQ(host.error(), "");

    std::vector<ParameterPoint> points;
    for (unsigned id = 0; id < 300; ++id)
        points.push_back({id + 0x10000u, 0, 0.5});

    const auto input = testSignal(2, length, 0.3f, sampleRate);
    Vst3Processor::Channels output(2, std::vector<float>(length, stale));
    EXPECT_NE(host.process(input, output, 0, length, points), processed);
    for (const auto& channel : output)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(),
                                [](float sample) { return sample == 0.0f; }));

    EXPECT_EQ(host.process(input, output, 0, announced, points), processed)
        << "a block of the announced size still passes";
}
} // namespace
