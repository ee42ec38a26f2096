#include "common/HostileStates.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorbell::test
{
namespace
{
double parameterValue(const juce::XmlElement& root, const char* id)
{
    const auto* child = root.getChildByAttribute("id", id);
    return child == nullptr ? -1000.0 : child->getDoubleAttribute("value");
}

} // namespace

const std::vector<PluginUnderTest>& pluginsUnderTest()
{
    static const std::vector<PluginUnderTest> plugins{
        {"Sorvane", SORVANE_VST3_PATH,
         "<SorvaneParameters inputGain=\"2.0\" outputGain=\"1.0\" version=\"1.0\">",
         "</SorvaneParameters>",
         [](const juce::XmlElement& root) { return root.getDoubleAttribute("inputGain"); }, 2.0,
         1.0},
        {"Kestrum", KESTRUM_VST3_PATH,
         "<PARAMS><PARAM id=\"inputGain\" value=\"6.0\"/><PARAM id=\"outputGain\" value=\"0.0\"/>",
         "</PARAMS>",
         [](const juce::XmlElement& root) { return parameterValue(root, "inputGain"); }, 6.0, 0.0},
        {"Ondrel", ONDREL_VST3_PATH, "<PARAMETERS><PARAM id=\"lowShelfGain\" value=\"6.0\"/>",
         "</PARAMETERS>",
         [](const juce::XmlElement& root) { return parameterValue(root, "lowShelfGain"); }, 6.0,
         0.0},
    };
    return plugins;
}

namespace
{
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

std::string document(const PluginUnderTest& plugin, const std::string& inner)
{
    return binaryXml(declaration + plugin.open + inner + plugin.close);
}

Trailer withSize(Trailer trailer, std::uint64_t size)
{
    trailer.size = size;
    return trailer;
}

} // namespace

std::string Trailer::bytes() const
{
    std::string sizeField;
    for (int shift = 0; shift < 64; shift += 8)
        sizeField += static_cast<char>((size >> shift) & 0xff);
    return placeholder + tree + sizeField + marker;
}

std::string privateTree(std::uint32_t properties, std::uint32_t children, bool bypass)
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

std::string withTrailer(const PluginUnderTest& plugin, const std::string& inner,
                        const Trailer& trailer)
{
    return document(plugin, inner) + trailer.bytes();
}

Trailer withTree(Trailer trailer, std::string tree)
{
    trailer.size = tree.size();
    trailer.tree = std::move(tree);
    return trailer;
}

const std::vector<StateCase>& hostileStates()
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
        {"8,188 attributes in one element, near the most a block may hold",
         [](P p, T t) { return withTrailer(p, elementWithAttributes(8192 - 4), t); }, true},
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

std::unique_ptr<juce::XmlElement> pluginXml(const std::string& state)
{
    return juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
}

Trailer writtenTrailer(const std::string& state)
{
    const auto blockSize = 9 + juce::ByteOrder::littleEndianInt(state.data() + 4);
    Trailer trailer;
    trailer.tree = state.substr(blockSize + 8, state.size() - blockSize - 8 - 8 - 15);
    trailer.size = trailer.tree.size();
    return trailer;
}
} // namespace quorbell::test
