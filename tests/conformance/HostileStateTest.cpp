// Damaged and hostile project states, loaded into each built VST 3 module as a host loads them:
// the whole component state (the plug-in's block and the framework's trailer) through
// IComponent::setState. Each load returns, crashes nothing and leaves the settings untouched, or
// loads them where the plug-in's block is one that JUCE's reader handles.
#include "common/Vst3Component.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using quorbell::test::Vst3Component;

// A plug-in and a state document for it: `open` starts the root element and sets one marked
// setting away from its default, `close` ends the root. The marked setting is read back from the
// block the plug-in saves.
struct PluginUnderTest
{
    const char* name;
    const char* bundle;
    std::string open;
    std::string close;
    std::function<double(const juce::XmlElement&)> markedSetting;
    double loaded;
    double initial;
};

double parameterValue(const juce::XmlElement& root, const char* id)
{
    const auto* child = root.getChildByAttribute("id", id);
    return child == nullptr ? -1000.0 : child->getDoubleAttribute("value");
}

const PluginUnderTest plugins[] = {
    {"Sorvane", SORVANE_VST3_PATH,
     "<SorvaneParameters inputGain=\"2.0\" outputGain=\"1.0\" version=\"1.0\">",
     "</SorvaneParameters>",
     [](const juce::XmlElement& root) { return root.getDoubleAttribute("inputGain"); }, 2.0, 1.0},
    {"Kestrum", KESTRUM_VST3_PATH,
     "<PARAMS><PARAM id=\"inputGain\" value=\"6.0\"/><PARAM id=\"outputGain\" value=\"0.0\"/>",
     "</PARAMS>", [](const juce::XmlElement& root) { return parameterValue(root, "inputGain"); },
     6.0, 0.0},
    {"Ondrel", ONDREL_VST3_PATH, "<PARAMETERS><PARAM id=\"lowShelfGain\" value=\"6.0\"/>",
     "</PARAMETERS>",
     [](const juce::XmlElement& root) { return parameterValue(root, "lowShelfGain"); }, 6.0, 0.0},
};

void PrintTo(const PluginUnderTest& plugin, std::ostream* out)
{
    *out << plugin.name;
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The framework's binary XML block: "VC2!", the text length, the text, a zero byte.
std::string binaryXml(const std::string& text)
{
    std::string bytes = "VC2!";
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((length >> shift) & 0xff);
    return bytes + text + '\0';
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string elementWithAttributes(int count)
{
    std::string text = "<extra";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    return text + "/>";
}

// The parts of the trailer the framework's wrapper writes after the plug-in's block: eight zero
// bytes, its value tree, the tree's size (64 bits, little-endian), the marker.
struct Trailer
{
    std::string placeholder = std::string(8, '\0');
    std::string tree;
    std::uint64_t size = 0;
    std::string marker = "JUCEPrivateData";

    std::string bytes() const
    {
        std::string sizeField;
        for (int shift = 0; shift < 64; shift += 8)
            sizeField += static_cast<char>((size >> shift) & 0xff);
        return placeholder + tree + sizeField + marker;
    }
};

// The wrapper's tree: type "JUCEPrivateData", `properties` properties of which the first is
// "Bypass", then `children` children. The counts take four bytes each, which the framework's
// reader takes as well as its writer's shortest form.
std::string privateTree(std::uint32_t properties, std::uint32_t children, bool bypass = false)
{
    auto count = [](std::uint32_t n)
    {
        std::string bytes(1, '\x04');
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((n >> shift) & 0xff);
        return bytes;
    };
    return std::string("JUCEPrivateData\0", 16) + count(properties) +
           std::string("Bypass\0\x01\x01", 9) + (bypass ? '\x02' : '\x03') + count(children);
}

struct StateCase
{
    const char* name;
    std::function<std::string(const PluginUnderTest&, const Trailer&)> state;
    bool loads;
};

std::string document(const PluginUnderTest& plugin, const std::string& inner)
{
    return binaryXml(declaration + plugin.open + inner + plugin.close);
}

std::string withTrailer(const PluginUnderTest& plugin, const std::string& inner,
                        const Trailer& trailer)
{
    return document(plugin, inner) + trailer.bytes();
}

Trailer withSize(Trailer trailer, std::uint64_t size)
{
    trailer.size = size;
    return trailer;
}

Trailer withTree(Trailer trailer, std::string tree)
{
    trailer.size = tree.size();
    trailer.tree = std::move(tree);
    return trailer;
}

const std::vector<StateCase>& stateCases()
{
    using P = const PluginUnderTest&;
    using T = const Trailer&;
    static const std::vector<StateCase> cases{
        {"a valid state", [](P p, T t) { return withTrailer(p, "", t); }, true},
        {"a block without the trailer", [](P p, T) { return document(p, ""); }, true},
        {"trailer size 2^63", [](P p, T t) { return withTrailer(p, "", withSize(t, 1ull << 63)); },
         true},
        {"a trailer size that wraps to past the block",
         [](P p, T t) { return withTrailer(p, "", withSize(t, ~0ull - 100)); }, true},
        {"one flipped bit in the trailer size",
         [](P p, T t) { return withTrailer(p, "", withSize(t, t.size ^ (1ull << 40))); }, true},
        {"a trailer size larger by one",
         [](P p, T t) { return withTrailer(p, "", withSize(t, t.size + 1)); }, true},
        {"0x7fffffff properties in the trailer",
         [](P p, T t) { return withTrailer(p, "", withTree(t, privateTree(0x7fffffff, 0))); },
         true},
        {"0x7fffffff children in the trailer",
         [](P p, T t) { return withTrailer(p, "", withTree(t, privateTree(1, 0x7fffffff))); },
         true},
        {"a trailer tree cut short",
         [](P p, T t) { return withTrailer(p, "", withTree(t, t.tree.substr(0, 20))); }, true},
        {"100,000 nested elements",
         [](P p, T t)
         { return withTrailer(p, repeated("<a>", 100000) + repeated("</a>", 100000), t); },
         false},
        {"3,000 attributes",
         [](P p, T t) { return withTrailer(p, elementWithAttributes(3000), t); }, true},
        {"100,000 attributes",
         [](P p, T t) { return withTrailer(p, elementWithAttributes(100000), t); }, false},
        {"whitespace before the declaration",
         [](P p, T t) { return binaryXml(" \n\t" + declaration + p.open + p.close) + t.bytes(); },
         true},
        {"a comment holding \"<?\"", [](P p, T t) { return withTrailer(p, "<!-- <? -->", t); },
         true},
        {"a processing instruction before an element",
         [](P p, T t) { return withTrailer(p, "<?pi?><extra/>", t); }, true},
        {"a processing instruction before text",
         [](P p, T t) { return withTrailer(p, "<?pi?>text", t); }, false},
        {"a damaged trailer on a damaged block",
         [](P p, T t) { return withTrailer(p, "<?pi?>text", withSize(t, 1ull << 63)); }, false},
    };
    return cases;
}

// The plug-in's block at the start of a component state, parsed.
std::unique_ptr<juce::XmlElement> pluginXml(const std::string& state)
{
    return juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
}

// The framework's trailer as it writes it, taken from a fresh component's state.
Trailer writtenTrailer(const std::string& state)
{
    const auto blockSize = 9 + juce::ByteOrder::littleEndianInt(state.data() + 4);
    Trailer trailer;
    trailer.tree = state.substr(blockSize + 8, state.size() - blockSize - 8 - 8 - 15);
    trailer.size = trailer.tree.size();
    return trailer;
}

class HostileStateTest : public ::testing::TestWithParam<PluginUnderTest>
{
};

TEST_P(HostileStateTest, EachLoadLeavesTheSettingsAsTheBlockSays)
{
    const auto& plugin = GetParam();

    for (const auto& c : stateCases())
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

INSTANTIATE_TEST_SUITE_P(Modules, HostileStateTest, ::testing::ValuesIn(plugins), nameOf);
} // namespace
