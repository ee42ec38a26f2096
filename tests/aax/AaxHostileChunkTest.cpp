// The damaged and hostile states of the shared table, handed to the built AAX libraries as chunks.
// An AAX chunk is the plug-in's block alone, but a host's project may hold anything there: each
// whole component state of the table is given as the chunk, so the framework's trailer is only
// bytes after the block, which the block's reader never reaches. The trailer's shapes therefore
// load as their block says, and those larger than the largest state are refused by their size.
#include "AaxHost.h"
#include "common/HostileStates.h"
#include "common/StoredStateSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using quorbell::aax::Instance;
using quorbell::aax::Result;
using quorbell::test::AaxLibrary;
using quorbell::test::ChunkCopy;
using quorbell::test::InstanceDeleter;
using namespace quorbell::test;

struct AaxPlugin
{
    const char* name;
    const char* libraryPath;
    const char* effectIdentifier;
};

const AaxPlugin aaxPlugins[]{
    {"Sorvane", SORVANE_AAX_PATH, "com.Quorbell.Sorvane"},
    {"Kestrum", KESTRUM_AAX_PATH, "com.Quorbell.Kestrum"},
};

class AaxHostileChunk : public ::testing::TestWithParam<AaxPlugin>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.loadError();
        ASSERT_EQ(library.startup(), Result::success);
    }

    void TearDown() override { EXPECT_EQ(library.shutdown(), Result::success); }

    std::unique_ptr<Instance, InstanceDeleter> createInstance() const
    {
        return std::unique_ptr<Instance, InstanceDeleter>(
            library.createInstance(GetParam().effectIdentifier));
    }

    static std::string chunkOf(Instance& instance)
    {
        ChunkCopy copy;
        EXPECT_EQ(instance.getChunk(copy), Result::success);
        return {copy.chunk.begin(), copy.chunk.end()};
    }

    static Result setChunk(Instance& instance, const std::string& chunk)
    {
        return instance.setChunk(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    }

    AaxLibrary library{GetParam().libraryPath};
};

TEST_P(AaxHostileChunk, EachChunkLeavesTheSettingsAsItsBlockSays)
{
    const PluginUnderTest* plugin = nullptr;
    for (const auto& each : pluginsUnderTest())
        if (std::string(each.name) == GetParam().name)
            plugin = &each;
    ASSERT_NE(plugin, nullptr);

    const auto trailer = withTree(Trailer(), privateTree(1, 0));

    for (const auto& c : hostileStates())
    {
        SCOPED_TRACE(c.name);
        const auto instance = createInstance();
        ASSERT_NE(instance, nullptr);
        const auto before = chunkOf(*instance);

        const auto chunk = c.state(*plugin, trailer);
        const auto oversized = chunk.size() > quorbell::largestStoredState;
        EXPECT_EQ(setChunk(*instance, chunk),
                  oversized ? Result::invalidArgument : Result::success);

        const auto after = chunkOf(*instance);
        if (!c.loadsInto(*plugin))
        {
            // Compared whole, not printed: some of these states are megabytes long.
            EXPECT_TRUE(after == before) << "the settings changed";
            continue;
        }

        const auto afterXml = pluginXml(after);
        ASSERT_NE(afterXml, nullptr);
        EXPECT_EQ(plugin->markedSetting(*afterXml), plugin->loaded);

        // What it saves loads again into a new instance, as the same.
        const auto reloaded = createInstance();
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(setChunk(*reloaded, after), Result::success);
        EXPECT_TRUE(chunkOf(*reloaded) == after) << "the saved chunk loads as another";
    }
}

INSTANTIATE_TEST_SUITE_P(SorvaneAndKestrum, AaxHostileChunk, ::testing::ValuesIn(aaxPlugins),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
