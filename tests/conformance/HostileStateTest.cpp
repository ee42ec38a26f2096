// Damaged and hostile project states, loaded into each built VST 3 module as a host loads them:
// the whole component state (the plug-in's block and the framework's trailer) through
// IComponent::setState. Each load returns, crashes nothing and leaves the settings untouched, or
// loads them where the plug-in's block is one that JUCE's reader handles.
#include "common/HostileStates.h"
#include "common/Vst3Component.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
        if (!c.loads)
        {
            EXPECT_EQ(after, before);
            continue;
        }

        const auto afterXml = pluginXml(after);
        ASSERT_NE(afterXml, nullptr);
        EXPECT_EQ(plugin.markedSetting(*afterXml), plugin.loaded);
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

std::string nameOf(const ::testing::TestParamInfo<PluginUnderTest>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modules, HostileStateTest, ::testing::ValuesIn(pluginsUnderTest()),
                         nameOf);
} // namespace
