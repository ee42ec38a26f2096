// Damaged and hostile project states, loaded into each built VST 3 module as a host loads them:
// the whole component state (the plug-in's block and the framework's trailer) through
// IComponent::setState. Each load returns, crashes nothing and leaves the settings untouched, or
// loads them where the plug-in's block is one that JUCE's reader handles and that the plug-in
// can save again.
#include "common/HostileStates.h"
#include "common/Vst3Component.h"

#include "common/StoredStateSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

namespace
{
using namespace quorbell::test;

void PrintTo(const PluginUnderTest& plugin, std::ostream* out)
{
    *out << plugin.name;
}

class HostileStateTest : public ::testing::TestWithParam<PluginUnderTest>
{
};

TEST_P(HostileStateTest, EachLoadLeavesTheSettingsAsTheBlockSays)
{
    const auto& plugin = GetParam();

    for (const auto& c : hostileStates())
    {
        SCOPED_TRACE(c.name);
        Vst3Component component(plugin.bundle);
        ASSERT_EQ(component.error(), "");

        const auto before = component.getState();
        const auto beforeXml = pluginXml(before);
        ASSERT_NE(beforeXml, nullptr);
        ASSERT_EQ(plugin.markedSetting(*beforeXml), plugin.initial);

        component.setState(c.state(plugin, writtenTrailer(before)));

        const auto after = component.getState();
        if (!c.loadsInto(plugin))
        {
            // Compared whole, not printed: some of these states are megabytes long.
            EXPECT_TRUE(after == before) << "the settings changed";
            continue;
        }

        const auto afterXml = pluginXml(after);
        ASSERT_NE(afterXml, nullptr);
        EXPECT_EQ(plugin.markedSetting(*afterXml), plugin.loaded);

        // Whatever loads saves as a state that loads again, into a new instance, as the same.
        Vst3Component reloaded(plugin.bundle);
        ASSERT_EQ(reloaded.error(), "");
        reloaded.setState(after);
        EXPECT_TRUE(reloaded.getState() == after) << "the saved state loads as another";
    }
}

// What the framework's wrapper writes passes our layer untouched: a state saved with the bypass
// switch on loads into a new instance with the switch on, and saves again byte for byte.
TEST_P(HostileStateTest, TheFrameworksTrailerRoundTrips)
{
    const auto& plugin = GetParam();
    Vst3Component first(plugin.bundle);
    ASSERT_EQ(first.error(), "");

    auto trailer = writtenTrailer(first.getState());
    ASSERT_EQ(trailer.tree.back(), '\0');                     // no children
    ASSERT_EQ(trailer.tree[trailer.tree.size() - 2], '\x03'); // "Bypass" false
    trailer.tree[trailer.tree.size() - 2] = '\x02';
    const auto bypassed = withTrailer(plugin, "", trailer);

    ASSERT_TRUE(first.setState(bypassed));
    const auto saved = first.getState();
    EXPECT_EQ(writtenTrailer(saved).tree, trailer.tree);

    Vst3Component second(plugin.bundle);
    ASSERT_EQ(second.error(), "");
    ASSERT_TRUE(second.setState(saved));
    EXPECT_EQ(second.getState(), saved);

    // The tree the damaged-trailer cases start from is one the wrapper reads.
    Vst3Component third(plugin.bundle);
    ASSERT_EQ(third.error(), "");
    ASSERT_TRUE(
        third.setState(withTrailer(plugin, "", withTree(Trailer(), privateTree(1, 0, true)))));
    EXPECT_EQ(writtenTrailer(third.getState()).tree, trailer.tree);
}

// A host's stream of `length` bytes: `start`, then zeros. It counts what it hands out.
class LongStream final : public Steinberg::IBStream
{
public:
    LongStream(std::string startBytes, std::size_t totalLength)
        : start(std::move(startBytes)), length(totalLength)
    {
    }

    std::size_t handedOut = 0;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual(iid, Steinberg::FUnknown::iid.toTUID()) ||
            iidEqual(iid, Steinberg::IBStream::iid.toTUID()))
        {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override
    {
        const auto count = std::min((std::size_t)std::max(numBytes, 0), length - position);
        auto* bytes = static_cast<char*>(buffer);
        for (std::size_t i = 0; i < count; ++i, ++position)
            bytes[i] = position < start.size() ? start[position] : '\0';
        handedOut += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32)count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override
    {
        if (mode != kIBSeekSet || pos < 0 || (std::size_t)pos > length)
            return Steinberg::kInvalidArgument;
        position = (std::size_t)pos;
        if (result != nullptr)
            *result = pos;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64)position;
        return Steinberg::kResultTrue;
    }

private:
    const std::string start;
    const std::size_t length;
    std::size_t position = 0;
};

// A host may hand over a stream of any length. Past the largest state the load is refused once
// one byte more than that has been read: a loadable state followed by 16 MB of zeros changes
// nothing and is not read to its end.
TEST_P(HostileStateTest, ALongerStateIsRefusedWithoutBeingReadToItsEnd)
{
    const auto& plugin = GetParam();
    Vst3Component component(plugin.bundle);
    ASSERT_EQ(component.error(), "");
    const auto before = component.getState();

    LongStream stream(withTrailer(plugin, "", writtenTrailer(before)), 16 << 20);
    EXPECT_FALSE(component.setState(stream));
    EXPECT_EQ(stream.handedOut, quorbell::largestStoredState + 1);
    EXPECT_EQ(component.getState(), before);
}

// A trailer holding more than the wrapper writes is not read: a few dozen properties are taken,
// bypass switch and all, but with more of them the wrapper's reader would take time quadratic in
// their number, and the trailer is dropped.
TEST_P(HostileStateTest, ATrailerWithManyMorePropertiesThanTheWrappersIsDropped)
{
    const auto& plugin = GetParam();
    const auto bypassed = [&](std::size_t extraProperties)
    {
        Vst3Component component(plugin.bundle);
        EXPECT_EQ(component.error(), "");
        const auto tree = privateTreeWithEmptyProperties(extraProperties, true);
        component.setState(withTrailer(plugin, "", withTree(Trailer(), tree)));
        const auto saved = component.getState();
        EXPECT_EQ(plugin.markedSetting(*pluginXml(saved)), plugin.loaded);
        // The wrapper's own tree ends with "Bypass" and no children.
        const auto written = writtenTrailer(saved).tree;
        return written.size() > 2 && written[written.size() - 2] == '\x02';
    };

    // The tree itself, "Bypass" and 62 more: 64 items.
    EXPECT_TRUE(bypassed(62));
    EXPECT_FALSE(bypassed(63));
}

std::string nameOf(const ::testing::TestParamInfo<PluginUnderTest>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modules, HostileStateTest, ::testing::ValuesIn(pluginsUnderTest()),
                         nameOf);
} // namespace
