/*
 * Exercises the processor's state save and load through JUCE binary XML blocks, which binaryXml
 * builds byte by byte so that tests can compare saves exactly and forge malformed, foreign or
 * oversized input. The tests cover the exact bytes of a fresh save, a save-load round trip, blocks
 * that must leave the state untouched, and blocks that are accepted but clamped to ±24 dB, snapped
 * to 0.01 dB or merged with the gains already set. They also check that the root tag is carried
 * into the next save and that acceptance depends on the size of the save the block would lead to.
 */
#include "KestrumProbes.h"
#include "common/StoredStateSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
float gain(KestrumAudioProcessor& p, const char* id)
{
    // Reads the parameter's plain value in dB, not its 0 to 1 form.
    return p.apvts.getRawParameterValue(id)->load();
}

void setGain(KestrumAudioProcessor& p, const char* id, float db)
{
    auto* parameter = p.apvts.getParameter(id);
    // setValueNotifyingHost takes a normalised value, so the dB figure is converted through the
    // parameter's own range first.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(db));
}

juce::MemoryBlock save(KestrumAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void load(KestrumAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// "VC2!", the text length (little-endian), the text and a terminating zero.
juce::MemoryBlock binaryXml(const juce::String& text, int lengthField)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    // The length field may differ from the bytes written, which lets tests forge lengths that are
    // zero, negative or past the end.
    out.writeInt(lengthField);
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

juce::MemoryBlock binaryXml(const juce::String& text)
{
    // The honest form, where the length field matches the UTF-8 byte count of the text.
    return binaryXml(text, static_cast<int>(text.getNumBytesAsUTF8()));
}

std::string asBytes(const juce::MemoryBlock& block)
{
    // Comparing as std::string makes a failure print the bytes themselves.
    return {static_cast<const char*>(block.getData()), block.getSize()};
}

TEST(KestrumState, FreshProcessorSavesBothGainsAtZero)
{
    KestrumAudioProcessor processor;
    // Comparison is byte for byte, so the declaration, the single space before the root and the
    // 0.0 formatting must all match the save exactly.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                              "<PARAM id=\"inputGain\" value=\"0.0\"/>"
                              "<PARAM id=\"outputGain\" value=\"0.0\"/></PARAMS>";
    EXPECT_EQ(asBytes(save(processor)), asBytes(binaryXml(text)));
}

TEST(KestrumState, SavedBlockRestoresBothGains)
{
    KestrumAudioProcessor processor;
    setGain(processor, "inputGain", 7.25f);
    setGain(processor, "outputGain", -13.5f);
    const auto saved = save(processor);

    setGain(processor, "inputGain", 20.0f);
    setGain(processor, "outputGain", -1.0f);
    load(processor, saved);

    EXPECT_FLOAT_EQ(gain(processor, "inputGain"), 7.25f);
    EXPECT_FLOAT_EQ(gain(processor, "outputGain"), -13.5f);
    // The reloaded state must save the very same bytes, not just equal values.
    EXPECT_EQ(save(processor), saved);
}

TEST(KestrumState, UnreadableOrForeignBlocksChangeNothing)
{
    const juce::String good = "<PARAMS><PARAM id=\"inputGain\" value=\"3.0\"/>"
                              "<PARAM id=\"outputGain\" value=\"-3.0\"/></PARAMS>";
    auto wrongMagic = binaryXml(good);
    wrongMagic[0] = 'X';
    // The length field still matches the shortened text, so only the XML parse can fail: dropping
    // 12 characters leaves the root unclosed.
    auto cutOff = binaryXml(good.substring(0, good.length() - 12));
    // The length is declared one byte longer than the text; the terminating zero that binaryXml
    // wrote is then overwritten with 0xff and a new zero is appended, so the declared text ends in
    // a lone 0xff byte.
    auto notUtf8 = binaryXml(good, static_cast<int>(good.getNumBytesAsUTF8()) + 1);
    static_cast<char*>(notUtf8.getData())[notUtf8.getSize() - 1] = '\xff';
    notUtf8.append("", 1);

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // Every case here must be rejected, including well-formed XML whose root is not PARAMS or
    // params.
    const std::vector<Case> cases{
        {"empty", {}},
        {"eight bytes", binaryXml("", 8)},
        {"wrong magic", wrongMagic},
        {"length zero", binaryXml(good, 0)},
        {"negative length", binaryXml(good, -5)},
        {"top bit of the length set", binaryXml(good, static_cast<int>(0x80000040u))},
        {"cut-off text", cutOff},
        {"not XML", binaryXml("inputGain=3")},
        {"text that is not UTF-8", notUtf8},
        {"an attribute named twice",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"30\" value=\"2\"/></PARAMS>")},
        {"a processing instruction inside an element",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"3.0\"/><b=<?x?> t<c")},
        {"equaliser state", binaryXml("<PARAMETERS><PARAM id=\"inputGain\" value=\"3.0\"/>"
                                      "</PARAMETERS>")},
        {"saturation state",
         binaryXml("<SorvaneParameters inputGain=\"3.0\" outputGain=\"1.0\" version=\"1\"/>")},
    };

    // Each case starts from non-default gains, so a load that reset them to 0 dB would also be
    // caught.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KestrumAudioProcessor processor;
        setGain(processor, "inputGain", 9.5f);
        setGain(processor, "outputGain", -4.75f);
        const auto before = save(processor);

        load(processor, c.block);

        EXPECT_FLOAT_EQ(gain(processor, "inputGain"), 9.5f);
        EXPECT_FLOAT_EQ(gain(processor, "outputGain"), -4.75f);
        // Both the values and the whole saved form must be unchanged.
        EXPECT_EQ(save(processor), before);
    }
}

// Records whether either gain ever takes a value that is not finite.
struct NonFiniteWatch final : juce::AudioProcessorValueTreeState::Listener
{
    explicit NonFiniteWatch(KestrumAudioProcessor& p) : processor(p)
    {
        for (const auto* id : {"inputGain", "outputGain"})
            processor.apvts.addParameterListener(id, this);
    }
    ~NonFiniteWatch() override
    {
        for (const auto* id : {"inputGain", "outputGain"})
            processor.apvts.removeParameterListener(id, this);
    }
    void parameterChanged(const juce::String&, float value) override
    {
        // Sticky: once any non-finite value is heard, later finite ones do not clear it.
        seen = seen || !std::isfinite(value);
    }

    KestrumAudioProcessor& processor;
    bool seen = false;
};

// Gains are clamped to ±24 dB and snapped to 0.01 dB, so 12.3449 becomes 12.34 and -0.006 becomes
// -0.01. A gain the block never names keeps its current value, while a named gain with no value or
// a NaN value takes 0 dB. Children may appear in any order, and the last one for a gain wins.
TEST(KestrumState, AcceptedBlocksAreLimitedSnappedAndKeepUnnamedGains)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        float inputGain, outputGain;
    };
    const std::vector<Case> cases{
        {"beyond the ranges",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"30\"/>"
                   "<PARAM id=\"outputGain\" value=\"-30\"/></PARAMS>"),
         24.0f, -24.0f},
        {"snapped to the 0.01 dB step",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"12.3449\"/>"
                   "<PARAM id=\"outputGain\" value=\"-0.006\"/></PARAMS>"),
         12.34f, -0.01f},
        {"order carries no meaning, last one wins",
         binaryXml("<PARAMS><PARAM id=\"outputGain\" value=\"-2\"/>"
                   "<PARAM id=\"inputGain\" value=\"1\"/><PARAM id=\"inputGain\" value=\"5\"/>"
                   "</PARAMS>"),
         5.0f, -2.0f},
        {"only the output gain",
         binaryXml("<PARAMS><PARAM id=\"outputGain\" value=\"-8\"/></PARAMS>"), 9.5f, -8.0f},
        {"no children at all", binaryXml("<PARAMS/>"), 9.5f, -4.75f},
        {"child without a value", binaryXml("<PARAMS><PARAM id=\"inputGain\"/></PARAMS>"), 0.0f,
         -4.75f},
        {"a value that is not a number counts as none",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"nan\"/>"
                   "<PARAM id=\"outputGain\" value=\"-NaN\"/></PARAMS>"),
         0.0f, 0.0f},
        {"not a number between two numbers, last one wins",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"5\"/>"
                   "<PARAM id=\"inputGain\" value=\"nan\"/><PARAM id=\"inputGain\" value=\"7\"/>"
                   "</PARAMS>"),
         7.0f, -4.75f},
        {"infinities are limited to the ranges",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"inf\"/>"
                   "<PARAM id=\"outputGain\" value=\"-Infinity\"/></PARAMS>"),
         24.0f, -24.0f},
        {"root in lower case", binaryXml("<params><PARAM id=\"inputGain\" value=\"2\"/></params>"),
         2.0f, -4.75f},
        {"length field beyond the bytes present",
         binaryXml("<PARAMS><PARAM id=\"inputGain\" value=\"4\"/></PARAMS>", 100000), 4.0f, -4.75f},
        {"unknown children and attributes are ignored",
         binaryXml("<PARAMS extra=\"1\"><PARAM id=\"mix\" value=\"3\"/><NOTE text=\"hi\"/>"
                   "<PARAM id=\"outputGain\" value=\"-1\"/></PARAMS>"),
         9.5f, -1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KestrumAudioProcessor processor;
        setGain(processor, "inputGain", 9.5f);
        setGain(processor, "outputGain", -4.75f);
        // Attached after the gains are set, so it hears only the changes the load makes.
        NonFiniteWatch watch(processor);

        load(processor, c.block);

        EXPECT_FALSE(watch.seen); // not even while the children are bound one by one
        EXPECT_NEAR(gain(processor, "inputGain"), c.inputGain, 1e-4f);
        EXPECT_NEAR(gain(processor, "outputGain"), c.outputGain, 1e-4f);

        // The next save names both gains, with the values now in force.
        const auto xml = juce::AudioProcessor::getXmlFromBinary(
            save(processor).getData(), static_cast<int>(save(processor).getSize()));
        // Each save is read back with JUCE's own reader; the same save is taken twice, once for
        // its data and once for its size.
        ASSERT_NE(xml, nullptr);
        for (const auto* id : {"inputGain", "outputGain"})
        {
            // Where several children name a gain, the last one is the one in force.
            const juce::XmlElement* child = nullptr;
            // The loop keeps overwriting child, so it ends on the last match.
            for (const auto* c : xml->getChildIterator())
                if (c->getStringAttribute("id") == id)
                    child = c;
            ASSERT_NE(child, nullptr) << id;
            EXPECT_NEAR(child->getDoubleAttribute("value"), gain(processor, id), 1e-6) << id;
        }
    }
}

// Both the lower-case tag and the unknown attribute must survive the round trip.
TEST(KestrumState, LowerCaseRootIsKeptForTheNextSave)
{
    KestrumAudioProcessor processor;
    load(processor, binaryXml("<params extra=\"1\"><PARAM id=\"inputGain\" value=\"2\"/>"
                              "<PARAM id=\"outputGain\" value=\"-2\"/></params>"));
    const auto saved = save(processor);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "params");
    EXPECT_EQ(xml->getStringAttribute("extra"), "1");
}

// The store writes back what it loads, with the missing gain added and every character the XML
// writer escapes as a reference, so a block is taken only if that save, with the wrapper's trailer
// after it, is no larger than a stored state may be. The loaded value holds characters of every
// kind the writer treats differently; the save is sized to the limit exactly, then one byte past.
TEST(KestrumState, TakesABlockOnlyIfItsSaveFitsAStoredState)
{
    const juce::String mixed = juce::String::fromUTF8("a'&amp;&quot;<>\n\t\x01\xc3\xa9\xe2\x82\xac"
                                                      "\xf0\x9f\x98\x80");
    // Builds a block that sets inputGain to 6 and adds an extra element whose attribute holds
    // `mixes` copies of the mixed text followed by `fill` plain x characters.
    const auto block = [&](int mixes, int fill)
    {
        return binaryXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                         "<PARAM id=\"inputGain\" value=\"6\"/><extra v=\"" +
                         juce::String::repeatedString(mixed, mixes) +
                         juce::String::repeatedString("x", fill) + "\"/></PARAMS>");
    };
    // Loads the block into a fresh processor and returns the size of the save that follows.
    const auto savedSize = [&](int mixes, int fill)
    {
        KestrumAudioProcessor processor;
        load(processor, block(mixes, fill));
        EXPECT_EQ(gain(processor, "inputGain"), 6.0f);
        return static_cast<int>(save(processor).getSize());
    };

    const auto bare = savedSize(0, 0);
    // The growth per copy of the mixed text, measured from the real writer instead of computed by
    // hand.
    const auto perMix = savedSize(1, 0) - bare;
    // Escaping must make each copy larger in the save than its raw UTF-8 bytes, otherwise the test
    // would not exercise the escapes.
    ASSERT_GT(perMix, mixed.getNumBytesAsUTF8());
    const auto largestSave =
        static_cast<int>(quorbell::largestStoredState - quorbell::roomForWrapperTrailer);
    const auto mixes = 1000;
    // Each x adds exactly one byte to the save, so this fill brings the save to exactly
    // largestSave.
    const auto fill = largestSave - bare - mixes * perMix;
    ASSERT_GT(fill, 0);

    KestrumAudioProcessor fits;
    load(fits, block(mixes, fill));
    EXPECT_EQ(gain(fits, "inputGain"), 6.0f);
    EXPECT_EQ(save(fits).getSize(), static_cast<size_t>(largestSave));

    KestrumAudioProcessor tooLarge;
    load(tooLarge, block(mixes, fill + 1));
    // The rejected block leaves the fresh processor at its 0 dB defaults.
    EXPECT_EQ(gain(tooLarge, "inputGain"), 0.0f);
    EXPECT_EQ(gain(tooLarge, "outputGain"), 0.0f);
}
} // namespace
