/*
 * Builds the state blocks the state tests hand to each plug-in: a JUCE binary XML block holding
 * the plug-in's document, followed by a Trailer made of a placeholder, the wrapper's private value
 * tree, that tree's 64-bit size and a marker. pluginsUnderTest gives each plug-in's root tags and
 * a reader for one stored value. hostileStates pairs each named builder with its expected Outcome,
 * ranging from valid states through false sizes and counts to shapes sized against
 * largestStoredState and StateBlockGuard's attribute limit. writtenTrailer lifts the trailer out
 * of a state a plug-in saved so the builders can reuse it, and loadsInto turns an Outcome into an
 * expectation for one plug-in.
 */
#include "common/HostileStates.h"

#include "common/StateBlockGuard.h"
#include "common/StoredStateSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorbell::test
{
namespace
{
// Returns the value of the child carrying this id, or -1000.0 when there is none, a value that
// none of the expected values in pluginsUnderTest equals.
double parameterValue(const juce::XmlElement& root, const char* id)
{
    const auto* child = root.getChildByAttribute("id", id);
    return child == nullptr ? -1000.0 : child->getDoubleAttribute("value");
}

} // namespace

const std::vector<PluginUnderTest>& pluginsUnderTest()
{
    // Each entry gives: name, bundle path, root opening and closing tags that set one stored
    // value, a reader for that value, the value the document sets and a second value, a flag that
    // is false only for Sorvane, and a count.
    static const std::vector<PluginUnderTest> plugins{
        {"Sorvane", SORVANE_VST3_PATH,
         "<SorvaneParameters inputGain=\"2.0\" outputGain=\"1.0\" version=\"1.0\">",
         "</SorvaneParameters>",
         [](const juce::XmlElement& root) { return root.getDoubleAttribute("inputGain"); }, 2.0,
         1.0, false, 3},
        // One parameter of each store is left out: its save adds it.
        {"Kestrum", KESTRUM_VST3_PATH, "<PARAMS><PARAM id=\"inputGain\" value=\"6.0\"/>",
         "</PARAMS>",
         [](const juce::XmlElement& root) { return parameterValue(root, "inputGain"); }, 6.0, 0.0,
         true, 4},
        {"Ondrel", ONDREL_VST3_PATH, "<PARAMETERS><PARAM id=\"lowShelfGain\" value=\"6.0\"/>",
         "</PARAMETERS>",
         [](const juce::XmlElement& root) { return parameterValue(root, "lowShelfGain"); }, 6.0,
         0.0, true, 8},
    };
    return plugins;
}

namespace
{
// Every document's text starts with this declaration, so the root tag comes after its trailing
// space.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The framework's binary XML block: "VC2!", the text length, the text, a zero byte.
std::string binaryXml(const std::string& text)
{
    // Example: text "abc" gives "VC2!", the bytes 03 00 00 00, "abc" and a zero byte, 12 bytes in
    // all, which is the 9 + length that writtenTrailer uses to find the end of the block.
    std::string bytes = "VC2!";
    const auto length = static_cast<std::uint32_t>(text.size());
    // The length goes in as four bytes, least significant first.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((length >> shift) & 0xff);
    return bytes + text + '\0';
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    // Reserving up front makes a single allocation even for 5,000,000 copies of "<a/>", which is
    // 20,000,000 bytes.
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Distinct names, as short as they can be: a letter, then the index in base 62.
std::string shortName(std::size_t index)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string characters = letters + "0123456789";
    // Index 0 gives "a" and 51 gives "Z". 52 gives "ab": the first letter is 52 % 52, then 52 / 52
    // = 1 picks 'b'. 3224 gives "aab".
    std::string name(1, letters[index % letters.size()]);
    for (auto rest = index / letters.size(); rest > 0; rest /= characters.size())
        name += characters[rest % characters.size()];
    return name;
}

std::string elementWithAttributes(int count)
{
    std::string text = "<extra";
    for (int i = 0; i < count; ++i)
        text += " " + shortName(static_cast<std::size_t>(i)) + "=\"\"";
    return text + "/>";
}

// A count or size as the framework's writer may write it (OutputStream::writeCompressedInt):
// the number of bytes that follow, then the value's bytes. Four bytes, which its reader takes as
// well as the shortest form.
std::string compressed(std::uint32_t n)
{
    // Example: compressed(5) is 04 05 00 00 00. The fixed width keeps a state's length independent
    // of the number it carries, which fullTrailerTree and the text case in hostileStates rely on.
    std::string bytes(1, '\x04');
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((n >> shift) & 0xff);
    return bytes;
}

// The wrapper's tree with further properties after "Bypass", then no children.
std::string treeWithProperties(const std::vector<std::string>& properties, bool bypass = false)
{
    // The count written is properties.size() + 1 because Bypass is itself one property; bypass
    // changes only the last byte of the Bypass entry.
    auto tree = std::string("JUCEPrivateData\0", 16) +
                compressed(static_cast<std::uint32_t>(properties.size() + 1)) +
                std::string("Bypass\0\x01\x01", 9) + (bypass ? '\x02' : '\x03');
    for (const auto& property : properties)
        tree += property;
    // A compressed zero as the children count ends the tree.
    return tree + compressed(0);
}

// One property holding `size` bytes as text (type 5, zero-terminated) or as binary data (type 8).
std::string treeWithLargeValue(std::size_t size, bool asText)
{
    // Text carries its zero terminator inside the data, and the length field counts the data plus
    // the type byte. Size 3 as text therefore gives three 'x' and a zero byte, with length 5 and
    // type 5.
    const auto data = std::string(size, 'x') + (asText ? std::string(1, '\0') : std::string());
    return treeWithProperties({std::string("v\0", 2) +
                               compressed(static_cast<std::uint32_t>(data.size() + 1)) +
                               (asText ? '\x05' : '\x08') + data});
}

std::string document(const PluginUnderTest& plugin, const std::string& inner)
{
    // The plug-in's root encloses inner, and the declaration comes before both inside one binary
    // XML block.
    return binaryXml(declaration + plugin.open + inner + plugin.close);
}

Trailer withSize(Trailer trailer, std::uint64_t size)
{
    // Keeps the tree and sets only the size field, so the size can disagree with the tree.
    trailer.size = size;
    return trailer;
}

// What the shapes that fit within the largest state leave free: room for what a plug-in's save
// adds, and for the wrapper's trailer after it.
constexpr std::size_t fittingState = largestStoredState - 2048;

// The plug-in's document with `piece` repeated between `before` and `after` inside its root, as
// often as keeps the whole state within `size` bytes.
std::string filledTo(std::size_t size, const PluginUnderTest& plugin, const Trailer& trailer,
                     const std::string& before, const std::string& piece, const std::string& after)
{
    const auto bare = withTrailer(plugin, before + after, trailer).size();
    // Integer division rounds down, so the state never exceeds size: with 10 bytes free and
    // "&amp;" at 5 bytes, two copies go in. Lengths add directly because binaryXml's length field
    // has a fixed width.
    const auto times = static_cast<int>((size - bare) / piece.size());
    return withTrailer(plugin, before + repeated(piece, times) + after, trailer);
}

// The plug-in's document with a comment inside its root that makes the state `size` bytes long.
std::string paddedTo(std::size_t size, const PluginUnderTest& plugin, const Trailer& trailer)
{
    // The empty comment "<!---->" is 7 bytes, just like "<!--" and "-->" together, so each 'x'
    // adds one byte and the state comes out exactly size bytes long.
    const auto bare = withTrailer(plugin, "<!---->", trailer).size();
    return withTrailer(plugin, "<!--" + std::string(size - bare, 'x') + "-->", trailer);
}

// The wrapper's tree with as many distinct empty properties as keep the state within `size`.
std::string fullTrailerTree(std::size_t size, const PluginUnderTest& plugin, const Trailer& trailer)
{
    // free is what size leaves once a state with no extra properties is counted.
    auto free =
        size - withTrailer(plugin, "", withTree(trailer, privateTreeWithEmptyProperties(0))).size();
    std::size_t count = 0;
    // Names are added while one more still fits. With 10 bytes free, "a", "b" and "c" cost 3 each
    // and leave 1 byte.
    for (; shortName(count).size() + 2 <= free; ++count)
        free -= shortName(count).size() + 2;
    return withTrailer(plugin, "", withTree(trailer, privateTreeWithEmptyProperties(count)));
}

} // namespace

std::string privateTreeWithEmptyProperties(std::size_t count, bool bypass)
{
    std::vector<std::string> properties;
    // Names run from shortName(0) upwards, so none repeats. Each property is a name, its
    // terminator and a zero byte read as a compressed zero, which is two bytes beyond the name.
    for (std::size_t i = 0; i < count; ++i)
        properties.push_back(shortName(i) + std::string("\0\0", 2));
    return treeWithProperties(properties, bypass);
}

std::string Trailer::bytes() const
{
    std::string sizeField;
    // The size follows the tree as eight little-endian bytes; 0x0102, for example, becomes 02 01
    // and six zeros.
    for (int shift = 0; shift < 64; shift += 8)
        sizeField += static_cast<char>((size >> shift) & 0xff);
    return placeholder + tree + sizeField + marker;
}

std::string privateTree(std::uint32_t properties, std::uint32_t children, bool bypass)
{
    // Only Bypass follows the property count, and nothing follows the children count. Any property
    // count above 1 or children count above 0 therefore promises more than the bytes hold.
    return std::string("JUCEPrivateData\0", 16) + compressed(properties) +
           std::string("Bypass\0\x01\x01", 9) + (bypass ? '\x02' : '\x03') + compressed(children);
}

std::string withTrailer(const PluginUnderTest& plugin, const std::string& inner,
                        const Trailer& trailer)
{
    return document(plugin, inner) + trailer.bytes();
}

Trailer withTree(Trailer trailer, std::string tree)
{
    // The size is taken from the new tree, so the trailer stays consistent unless withSize changes
    // it afterwards.
    trailer.size = tree.size();
    trailer.tree = std::move(tree);
    return trailer;
}

const std::vector<StateCase>& hostileStates()
{
    using P = const PluginUnderTest&;
    using T = const Trailer&;
    // Each case builds its state from the plug-in and the trailer that plug-in wrote, so it
    // differs from a valid state only in what its name describes; the Outcome is the expected
    // result of loading it.
    static const std::vector<StateCase> cases{
        {"a valid state", [](P p, T t) { return withTrailer(p, "", t); }, Outcome::loads},
        {"a block without the trailer", [](P p, T) { return document(p, ""); }, Outcome::loads},
        {"trailer size 2^63", [](P p, T t) { return withTrailer(p, "", withSize(t, 1ull << 63)); },
         Outcome::loads},
        {"a trailer size that wraps to past the block",
         [](P p, T t) { return withTrailer(p, "", withSize(t, ~0ull - 100)); }, Outcome::loads},
        {"one flipped bit in the trailer size",
         [](P p, T t) { return withTrailer(p, "", withSize(t, t.size ^ (1ull << 40))); },
         Outcome::loads},
        {"a trailer size larger by one",
         [](P p, T t) { return withTrailer(p, "", withSize(t, t.size + 1)); }, Outcome::loads},
        {"0x7fffffff properties in the trailer",
         [](P p, T t) { return withTrailer(p, "", withTree(t, privateTree(0x7fffffff, 0))); },
         Outcome::loads},
        {"0x7fffffff children in the trailer",
         [](P p, T t) { return withTrailer(p, "", withTree(t, privateTree(1, 0x7fffffff))); },
         Outcome::loads},
        {"a trailer tree cut short",
         [](P p, T t) { return withTrailer(p, "", withTree(t, t.tree.substr(0, 20))); },
         Outcome::loads},
        {"8,000 nested elements",
         [](P p, T t) { return withTrailer(p, repeated("<a>", 8000) + repeated("</a>", 8000), t); },
         Outcome::refused},
        {"3,000 attributes",
         [](P p, T t) { return withTrailer(p, elementWithAttributes(3000), t); }, Outcome::loads},
        {"as many attributes as the plug-in's save may hold",
         [](P p, T t)
         {
             // The extra element's attributes, together with the count the plug-in's entry
             // subtracts, reach StateBlockGuard::mostAttributes exactly; the next case adds one
             // more.
             const auto most = static_cast<int>(StateBlockGuard::mostAttributes);
             return withTrailer(p, elementWithAttributes(most - p.attributesSaved), t);
         },
         Outcome::loads},
        {"one attribute more than the plug-in's save may hold",
         [](P p, T t)
         {
             const auto most = static_cast<int>(StateBlockGuard::mostAttributes);
             return withTrailer(p, elementWithAttributes(most - p.attributesSaved + 1), t);
         },
         Outcome::refused},
        {"100,000 attributes",
         [](P p, T t) { return withTrailer(p, elementWithAttributes(100000), t); },
         Outcome::refused},
        {"whitespace before the declaration",
         [](P p, T t) { return binaryXml(" \n\t" + declaration + p.open + p.close) + t.bytes(); },
         Outcome::loads},
        {"a comment holding \"<?\"", [](P p, T t) { return withTrailer(p, "<!-- <? -->", t); },
         Outcome::loads},
        {"a processing instruction before an element",
         [](P p, T t) { return withTrailer(p, "<?pi?><extra/>", t); }, Outcome::loads},
        {"a processing instruction before text",
         [](P p, T t) { return withTrailer(p, "<?pi?>text", t); }, Outcome::refused},
        {"a damaged trailer on a damaged block",
         [](P p, T t) { return withTrailer(p, "<?pi?>text", withSize(t, 1ull << 63)); },
         Outcome::refused},

        // Size. A comment is dropped by the reader, so what the plug-in saves stays small.
        {"a state of the largest size", [](P p, T t) { return paddedTo(largestStoredState, p, t); },
         Outcome::loads},
        {"a state one byte larger than the largest",
         [](P p, T t) { return paddedTo(largestStoredState + 1, p, t); }, Outcome::refused},
        {"an attribute of 16,384 raw '>', which a save writes as 65,536 bytes",
         [](P p, T t) { return withTrailer(p, "<extra v=\"" + repeated(">", 16384) + "\"/>", t); },
         Outcome::loadsUnlessKept},

        // Well-formed shapes that the framework's readers take quadratic time or much memory
        // over: each as large as fits, which loads in milliseconds, and as large as seen in the
        // wild, refused unread.
        {"distinct properties in the trailer, as many as fit",
         [](P p, T t) { return fullTrailerTree(fittingState, p, t); }, Outcome::loads},
        {"300,000 distinct properties in the trailer",
         [](P p, T t)
         { return withTrailer(p, "", withTree(t, privateTreeWithEmptyProperties(300000))); },
         Outcome::refused},
        {"'&amp;' in an attribute, as many as fit",
         [](P p, T t) { return filledTo(fittingState, p, t, "<extra v=\"", "&amp;", "\"/>"); },
         Outcome::loads},
        {"2,000,000 '&amp;' in an attribute",
         [](P p, T t)
         { return withTrailer(p, "<extra v=\"" + repeated("&amp;", 2000000) + "\"/>", t); },
         Outcome::refused},
        {"4,000 empty elements, near the most a block may hold",
         [](P p, T t) { return withTrailer(p, repeated("<a/>", 4000), t); }, Outcome::loads},
        {"empty elements, as many as fit",
         [](P p, T t) { return filledTo(fittingState, p, t, "", "<a/>", ""); }, Outcome::refused},
        {"5,000,000 empty elements",
         [](P p, T t) { return withTrailer(p, repeated("<a/>", 5000000), t); }, Outcome::refused},
        {"a text in the trailer, as long as fits",
         [](P p, T t)
         {
             // bare is the state with an empty text value, which is just its zero byte. Filling
             // the shortfall to fittingState with 'x' bytes makes the state exactly fittingState
             // bytes, since every length field has a fixed width.
             const auto bare = withTrailer(p, "", withTree(t, treeWithLargeValue(0, true))).size();
             return withTrailer(p, "", withTree(t, treeWithLargeValue(fittingState - bare, true)));
         },
         Outcome::loads},
        {"20 MB of text in the trailer",
         [](P p, T t)
         { return withTrailer(p, "", withTree(t, treeWithLargeValue(20000000, true))); },
         Outcome::refused},
        {"20 MB of binary data in the trailer",
         [](P p, T t)
         { return withTrailer(p, "", withTree(t, treeWithLargeValue(20000000, false))); },
         Outcome::refused},
    };
    return cases;
}

bool StateCase::loadsInto(const PluginUnderTest& plugin) const
{
    // loadsUnlessKept counts as loading only for a plug-in whose keepsWhatItLoads is false;
    // refused never counts as loading.
    return outcome == Outcome::loads ||
           (outcome == Outcome::loadsUnlessKept && !plugin.keepsWhatItLoads);
}

std::unique_ptr<juce::XmlElement> pluginXml(const std::string& state)
{
    // Parses the binary XML block at the start of the state; JUCE returns null when that block
    // does not parse.
    return juce::AudioProcessor::getXmlFromBinary(state.data(), static_cast<int>(state.size()));
}

Trailer writtenTrailer(const std::string& state)
{
    // 9 + length covers "VC2!", the four-byte length, the text and its zero byte, as binaryXml
    // lays them out.
    const auto blockSize = 9 + juce::ByteOrder::littleEndianInt(state.data() + 4);
    Trailer trailer;
    // The tree is taken to start 8 bytes after the block and to end before the 8-byte size field
    // and 15 further bytes at the end. The size is then set to match the tree, as withTree does.
    trailer.tree = state.substr(blockSize + 8, state.size() - blockSize - 8 - 8 - 15);
    trailer.size = trailer.tree.size();
    return trailer;
}
} // namespace quorbell::test
