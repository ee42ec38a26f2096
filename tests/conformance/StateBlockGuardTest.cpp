// The guard in front of JUCE's XML reader: what it refuses and what it leaves to the reader, over
// whole binary XML state blocks.
#include "common/StateBlockGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using quorbell::StateBlockGuard;
using Names = StateBlockGuard::Names;

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// "VC2!", the length field, the text, a zero byte: as copyXmlToBinary lays a block out.
std::string block(const std::string& text, std::uint32_t lengthField)
{
    std::string bytes = "VC2!";
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((lengthField >> shift) & 0xff);
    return bytes + text + '\0';
}

std::string block(const std::string& text)
{
    return block(text, static_cast<std::uint32_t>(text.size()));
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string nested(int depth)
{
    return repeated("<a>", depth) + repeated("</a>", depth);
}

// The root and `count` - 1 children, each with a name of its own.
std::string withElementNames(int count)
{
    std::string text = "<PARAMS>";
    for (int i = 1; i < count; ++i)
        text += "<e" + std::to_string(i) + "/>";
    return text + "</PARAMS>";
}

std::string withAttributes(int count)
{
    std::string text = "<PARAMS><x";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    return text + "/></PARAMS>";
}

bool admits(const std::string& bytes, Names names)
{
    return StateBlockGuard::admits(bytes.data(), static_cast<int>(bytes.size()), names);
}

struct GuardCase
{
    const char* name;
    std::string block;
    bool admittedAsRead;     // with the names as the reader takes them
    bool admittedAsXmlNames; // with XML names, each attribute once
};

TEST(StateBlockGuard, RefusesWhatTheReaderCannotTakeAndLeavesTheRest)
{
    const std::string kestrum = "<PARAMS><PARAM id=\"inputGain\" value=\"0.0\"/>"
                                "<PARAM id=\"outputGain\" value=\"0.0\"/></PARAMS>";
    const std::string root = "<PARAMS>";

    const GuardCase cases[] = {
        // What our plug-ins write, and what the reader handles.
        {"a state we write", block(declaration + kestrum), true, true},
        {"a Sorvane state",
         block(declaration +
               "<SorvaneParameters inputGain=\"1.0\" outputGain=\"1.0\" version=\"1.0\"/>"),
         true, true},
        {"whitespace before the declaration", block(" \n\t" + declaration + kestrum), true, true},
        {"a comment holding \"<?\" before the root", block("<!-- <? -->" + kestrum), true, true},
        {"a comment holding \"<?\" in an element",
         block(root + "<!-- <?x?> text --><PARAM id=\"a\"/></PARAMS>"), true, true},
        {"text after a comment holding \"<?\"", block(root + "<!-- <? -->text</PARAMS>"), true,
         true},
        {"a processing instruction before the root", block("<?pi x?>\n" + kestrum), true, true},
        {"a processing instruction before an element",
         block(root + "<?pi x?> <PARAM id=\"a\"/></PARAMS>"), true, true},
        {"a processing instruction before an end tag", block(root + "<?pi?>\n</PARAMS>"), true,
         true},
        {"a processing instruction inside a start tag", block("<PARAMS <?pi?> a=\"1\"></PARAMS>"),
         true, true},
        {"text then a processing instruction then an element",
         block(root + "text<?pi?><PARAM/></PARAMS>"), true, true},
        {"a processing instruction after the root, then text", block(kestrum + "<?pi?>text"), true,
         true},
        {"UTF-8 text and values", block("<PARAMS note=\"\xc3\xa9t\xc3\xa9\">\xe2\x82\xac</PARAMS>"),
         true, true},
        {"character references", block("<PARAMS a=\"&#x41;&#66;&amp;&LT;\">&#x1F600;</PARAMS>"),
         true, true},
        {"a hexadecimal reference ended by another character", block("<PARAMS a=\"&#xZ\"/>"), true,
         true},
        {"an unknown entity", block("<PARAMS a=\"&unknown;\">&unknown;</PARAMS>"), true, true},
        {"a document type without references",
         block("<!DOCTYPE PARAMS [<!ENTITY e \"x\">]>" + kestrum), true, true},
        {"a reference named from '<' in a value", block("<PARAMS a=\"&<b/>;\"/>"), true, true},
        {"64 nested elements", block(nested(64)), true, true},
        {"3,000 attributes", block(withAttributes(3000)), true, true},
        {"8,192 attributes", block(withAttributes(8192)), true, true},
        {"4,096 elements, each with a name of its own", block(withElementNames(4096)), true, true},
        {"a name XML does not allow", block("<PARAMS><PARAM 1d=\"x\"/></PARAMS>"), true, false},
        {"an element name XML does not allow", block("<PARAMS><-x/></PARAMS>"), true, false},
        {"an attribute named twice", block("<PARAMS><PARAM v=\"1\" v=\"2\"/></PARAMS>"), true,
         false},
        {"text past the zero byte is not read", block(kestrum + std::string("\0\xff<?x?>t", 7)),
         true, true},
        {"not a binary XML block: too short", "VC2!\x05\0\0\0", true, true},
        {"not a binary XML block: another magic", "VC3!" + block(kestrum).substr(4), true, true},
        {"not a binary XML block: length zero", block(kestrum, 0), true, true},
        {"not a binary XML block: negative length", block(kestrum, 0x80000000u), true, true},
        {"a length past the end takes the bytes present", block(kestrum, 100000), true, true},

        // Where the reader goes wrong.
        {"a processing instruction before text", block(root + "<?x?> t</PARAMS>"), false, false},
        {"a processing instruction, a comment, then text",
         block(root + "<?x?> <!-- c --> t</PARAMS>"), false, false},
        {"a processing instruction before a reference", block(root + "<?x?>&amp;</PARAMS>"), false,
         false},
        {"a processing instruction after a broken element",
         block("<PARAMS><PARAM id=\"inputGain\" value=\"3.0\"/><b=<?x?> t<c"), false, false},
        {"65 nested elements", block(nested(65)), false, false},
        {"100,000 nested elements", block(nested(100000)), false, false},
        {"8,193 attributes", block(withAttributes(8193)), false, false},
        {"100,000 attributes", block(withAttributes(100000)), false, false},
        {"4,097 elements", block(withElementNames(4097)), false, false},
        {"a million elements of one name",
         block("<PARAMS>" + repeated("<e/>", 1000000) + "</PARAMS>"), false, false},
        {"a byte that is not UTF-8", block(kestrum + "\xff"), false, false},
        {"an overlong form", block("<PARAMS a=\"\xc1\xb2\"/>"), false, false},
        {"a surrogate", block("<PARAMS a=\"\xed\xa0\x80\"/>"), false, false},
        {"a sequence cut off by the length", block("<PARAMS/>\xe2\x82", 11), false, false},
        {"a name with a character past ASCII", block("<PARAMS><PAR\xc3\xa9/></PARAMS>"), false,
         false},
        {"a hexadecimal reference at the end of the text", block("<PARAMS a=\"&#x4"), false, false},
        {"an '&' with no ';' after it", block("<PARAMS>" + repeated("&", 1000) + "</PARAMS>"),
         false, false},
        {"a reference with a document type",
         block("<!DOCTYPE PARAMS [<!ENTITY e \"&e;\">]><PARAMS>&e;</PARAMS>"), false, false},
        {"a reference named from '<' in content", block("<PARAMS>&" + nested(100) + ";</PARAMS>"),
         false, false},
        {"an unterminated element", block("<PARAMS><PARAM>"), false, false},
        {"a missing tag name", block("<PARAMS>< /></PARAMS>"), false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(admits(c.block, Names::asTheReaderTakesThem), c.admittedAsRead);
        EXPECT_EQ(admits(c.block, Names::xmlNamesEachAttributeOnce), c.admittedAsXmlNames);
    }
}
} // namespace
