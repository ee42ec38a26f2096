// The saved state: the parameter store's "PARAMETERS" tree as a binary XML block.
#include "OndrelTestSupport.h"

#include <gtest/gtest.h>

using ondrel::test::bandIds;
using ondrel::test::PreparedOndrel;

namespace
{
using Gains = std::array<float, 4>;

// Each value is distinct, non-zero and within range, so a load that changed nothing can be told
// apart from one that reset or swapped bands.
const Gains startingGains{1.5f, -2.5f, 3.5f, -4.5f};

// Produces the same binary format as getStateInformation. The parse result is dereferenced, so the
// text must be well-formed XML.
juce::MemoryBlock stateBlock(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xmlText), block);
    return block;
}

// Writes the header fields by hand: the magic, then the length as a 32-bit int, then the text with
// no terminating null. This lets the stated length disagree with the text. For example, "VC2!"
// with length 4 and an empty text gives an eight-byte block.
juce::MemoryBlock rawBlock(const juce::String& magic, juce::uint32 length, const char* text)
{
    juce::MemoryOutputStream out;
    out.write(magic.toRawUTF8(), (size_t)magic.length());
    out.writeInt((int)length);
    out.write(text, std::strlen(text));
    return out.getMemoryBlock();
}

void setGains(PreparedOndrel& ondrel, const Gains& gains)
{
    for (size_t band = 0; band < 4; ++band)
        ondrel.setGain(bandIds[band], gains[band]);
}

Gains gainsOf(const PreparedOndrel& ondrel)
{
    Gains gains{};
    for (size_t band = 0; band < 4; ++band)
        gains[band] = ondrel.gain(bandIds[band]);
    return gains;
}

void expectGains(const PreparedOndrel& ondrel, const Gains& expected, const std::string& what)
{
    // The tolerance allows for the round trip through the parameter's normalised value.
    const auto gains = gainsOf(ondrel);
    for (size_t band = 0; band < 4; ++band)
        EXPECT_NEAR(gains[band], expected[band], 1.0e-4f) << what << ": " << bandIds[band];
}

void load(PreparedOndrel& ondrel, const juce::MemoryBlock& block)
{
    ondrel.processor.setStateInformation(block.getData(), (int)block.getSize());
}
} // namespace

TEST(OndrelState, FreshInstanceSavesFourZeroGains)
{
    PreparedOndrel ondrel;
    juce::MemoryBlock block;
    ondrel.processor.getStateInformation(block);

    // The block must hold more than the eight header bytes.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(block.getData(), "VC2!", 4), 0);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getNumAttributes(), 0);

    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "PARAM");
        ASSERT_EQ(child->getNumAttributes(), 2);
        EXPECT_EQ(child->getAttributeName(0), "id");
        EXPECT_EQ(child->getAttributeName(1), "value");
        // A missing value attribute reads as 99, so it fails here instead of passing as zero.
        EXPECT_EQ(child->getDoubleAttribute("value", 99.0), 0.0);
        ids.add(child->getStringAttribute("id"));
    }
    // Sorting makes the check independent of the order of the child elements.
    ids.sort(false);
    EXPECT_EQ(ids.joinIntoString(","), "bell3500Gain,bell500Gain,highShelfGain,lowShelfGain");
}

TEST(OndrelState, SavedBlockRestoresAllFourGains)
{
    // Both range ends are included, plus a fractional value.
    const Gains saved{-9.0f, 3.14f, 0.5f, 9.0f};
    PreparedOndrel ondrel;
    setGains(ondrel, saved);
    juce::MemoryBlock block;
    ondrel.processor.getStateInformation(block);

    // Overwrites the gains first, so the check sees the restore and not leftover values.
    setGains(ondrel, startingGains);
    load(ondrel, block);
    expectGains(ondrel, saved, "same instance");

    // A separate instance shows that the block alone carries the state.
    PreparedOndrel other;
    load(other, block);
    expectGains(other, saved, "new instance");
}

TEST(OndrelState, LoadingAppliesWhatTheDocumentNames)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        Gains expected;
    };
    const auto& s = startingGains;
    // The first four cases must parse and apply. In the first, 12 and -12 are held to 9 and -9,
    // 3.14159 reads back as 3.14, and 0.004 as 0. Each malformed block after "empty block" must
    // leave the starting gains, except "nan", which resets only its band to the default.
    const Case cases[] = {
        {"values limited and rounded to the range",
         stateBlock(R"(<PARAMETERS><PARAM id="lowShelfGain" value="3.14159"/>
                       <PARAM id="bell500Gain" value="12"/><PARAM id="bell3500Gain" value="-12"/>
                       <PARAM id="highShelfGain" value="0.004"/></PARAMETERS>)"),
         {3.14f, 9.0f, -9.0f, 0.0f}},
        {"only some parameters named: the others keep their values",
         stateBlock(R"(<PARAMETERS><PARAM id="bell500Gain" value="-7"/></PARAMETERS>)"),
         {s[0], -7.0f, s[2], s[3]}},
        {"no value: the default",
         stateBlock(R"(<PARAMETERS><PARAM id="highShelfGain"/></PARAMETERS>)"),
         {s[0], s[1], s[2], 0.0f}},
        {"any root and child names, unknown ids ignored, the last of two wins",
         stateBlock(R"(<PARAMS><PARAM id="inputGain" value="6"/><BAND id="lowShelfGain" value="2"/>
                       <PARAM value="5"/><PARAM id="bell3500Gain" value="1"/>
                       <PARAM id="bell3500Gain" value="-5"/></PARAMS>)"),
         {2.0f, s[1], -5.0f, s[3]}},
        {"empty block", {}, s},
        {"eight bytes", rawBlock("VC2!", 4, ""), s},
        {"wrong magic", rawBlock("VC3!", 20, R"(<PARAMETERS/>      )"), s},
        {"length zero",
         rawBlock("VC2!", 0, R"(<PARAMETERS><PARAM id="bell500Gain" value="1"/></PARAMETERS>)"), s},
        {"not XML", rawBlock("VC2!", 11, "not an XML"), s},
        {"a value that is not a number: the default",
         stateBlock(R"(<PARAMETERS><PARAM id="lowShelfGain" value="nan"/></PARAMETERS>)"),
         {0.0f, s[1], s[2], s[3]}},
        {"an attribute named twice",
         stateBlock(R"(<PARAMETERS><PARAM id="bell500Gain" value="x" value="1"/></PARAMETERS>)"),
         s},
        {"text that is not UTF-8",
         rawBlock("VC2!", 48, "<PARAMETERS><PARAM id=\"bell500Gain\" value=\"1\"/>\xff"), s},
        {"an overlong UTF-8 form in a name",
         rawBlock("VC2!", 60,
                  "<PARAMETERS><PAR\xc1\xb2 id=\"bell500Gain\" value=\"1\"/></PARAMETERS>"),
         s},
        {"a processing instruction inside an element",
         rawBlock("VC2!", 59, "<PARAMETERS><PARAM id=\"bell500Gain\" value=\"1\"/><b=<?x?> t<c"),
         s},
    };

    // Each case gets a fresh instance set to the starting gains, so no case depends on another.
    for (const auto& c : cases)
    {
        PreparedOndrel ondrel;
        setGains(ondrel, startingGains);
        load(ondrel, c.block);
        expectGains(ondrel, c.expected, c.what);
    }
}

TEST(OndrelState, CutOffBlockChangesNothing)
{
    PreparedOndrel source;
    // All four gains are at 9, so any partial apply from the cut block would show.
    setGains(source, {9.0f, 9.0f, 9.0f, 9.0f});
    juce::MemoryBlock block;
    source.processor.getStateInformation(block);
    // Removes the last 20 bytes, while the header still states the full length.
    block.setSize(block.getSize() - 20);

    PreparedOndrel ondrel;
    setGains(ondrel, startingGains);
    load(ondrel, block);
    expectGains(ondrel, startingGains, "cut-off block");
}

TEST(OndrelState, ForeignRootIsKeptAndGetsTheFourParameters)
{
    PreparedOndrel ondrel;
    setGains(ondrel, startingGains);
    // The root and both ids are unknown, so none of the four gains may change.
    load(ondrel, stateBlock(R"(<PARAMS><PARAM id="inputGain" value="6"/>
                               <PARAM id="outputGain" value="-3"/></PARAMS>)"));
    expectGains(ondrel, startingGains, "foreign state");

    juce::MemoryBlock saved;
    ondrel.processor.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMS");
    // Six children: the two foreign ones are kept, and the four band parameters are added after
    // them.
    ASSERT_EQ(xml->getNumChildElements(), 6);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("id"), "inputGain");
    EXPECT_EQ(xml->getChildElement(1)->getStringAttribute("id"), "outputGain");

    for (size_t band = 0; band < 4; ++band)
    {
        // Looked up by id, since only the first two positions are checked.
        const auto* child = xml->getChildByAttribute("id", bandIds[band]);
        ASSERT_NE(child, nullptr) << bandIds[band];
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_NEAR(child->getDoubleAttribute("value"), startingGains[band], 1.0e-4);
    }
}
