#include "common/StateBlockGuard.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorbell
{
namespace
{
// Well-formed UTF-8 only, with no overlong forms, surrogates or values past U+10FFFF: JUCE's
// reader steps over the bytes a lead byte announces without looking at them, so a broken sequence
// can take it past the end of the text, and it decodes the other forms loosely. Returns the
// length of the text up to its first zero byte, where the reader stops, or -1.
std::ptrdiff_t strictUtf8Length(const unsigned char* bytes, std::size_t numBytes)
{
    static constexpr std::uint32_t smallestOfLength[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        const int extra = lead < 0x80                      ? 0
                          : (lead >= 0xc2 && lead <= 0xdf) ? 1
                          : (lead >= 0xe0 && lead <= 0xef) ? 2
                          : (lead >= 0xf0 && lead <= 0xf4) ? 3
                                                           : -1;

        if (extra < 0 || i + (std::size_t)extra >= numBytes)
            return -1;

        std::uint32_t code = extra == 0 ? lead : (lead & (0x3fu >> extra));

        for (int k = 1; k <= extra; ++k)
        {
            if ((bytes[i + (std::size_t)k] & 0xc0) != 0x80)
                return -1;

            code = (code << 6) | (bytes[i + (std::size_t)k] & 0x3fu);
        }

        if (code < smallestOfLength[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return -1;

        i += 1 + (std::size_t)extra;
    }

    return (std::ptrdiff_t)i;
}

bool isSpace(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The characters the reader takes into a name, below 128. Above that it asks the C library whether
// the character is a letter, which depends on the host's locale: such a character where a name
// may go is refused, since the guard could not tell where the reader's name ends.
bool isNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

bool startsXmlName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks the text as juce::XmlDocument reads it (juce_XmlDocument.cpp), step by step, with a
// nesting counter in place of the reader's recursion. It stops with a refusal where the reader
// would go wrong, and also where the reader reports an error that ends the document: the reader
// would give nothing there, and once it has, its later recoverable errors can clear that error and
// hand back half a document.
class ReaderWalk
{
public:
    ReaderWalk(const unsigned char* textToWalk, std::size_t textLength,
               StateBlockGuard::Names nameRules)
        : text(textToWalk), length(textLength), names(nameRules)
    {
    }

    bool admits()
    {
        if (!readProlog())
            return false;

        // The document element: the reader stops once it is read, and ignores what follows.
        skipSpace();
        if (outOfData || at(pos) != '<')
            return outOfData || at(pos) < 0x80;

        auto tag = readStartTag();
        if (tag != Tag::open)
            return tag == Tag::closed;

        for (int depth = 1; depth > 0;)
        {
            const auto before = pos;
            const auto passedInstruction = skipSpace();

            if (outOfData)
                return false;

            if (at(pos) == '<')
            {
                if (at(pos + 1) == '/')
                {
                    // An end tag closes the innermost element whatever its name; without a '>' the
                    // reader stays where it is and the parent sees the same end tag.
                    const auto close = find(">", pos);
                    if (close != npos)
                        pos = close + 1;
                    --depth;
                    continue;
                }

                if (at(pos + 1) == '!' && startsWith("[CDATA[", pos + 2))
                {
                    const auto close = find("]]>", pos + 9);
                    if (close == npos)
                        return false;
                    pos = close + 3;
                    continue;
                }

                tag = readStartTag();
                if (tag == Tag::refused)
                    return false;
                if (tag == Tag::open && ++depth > StateBlockGuard::deepestNesting)
                    return false;
                continue;
            }

            // Text. After a processing instruction the reader goes back to where this step
            // began, reads text up to the instruction and stops there, and then does the same
            // again for ever.
            if (passedInstruction)
                return false;

            pos = before;
            if (!readText())
                return false;
        }

        return true;
    }

private:
    static constexpr auto npos = std::string_view::npos;

    enum class Tag
    {
        open,
        closed,
        refused
    };

    enum class Context
    {
        content,
        attributeValue
    };

    unsigned char at(std::size_t i) const { return i < length ? text[i] : 0; }

    std::size_t find(std::string_view what, std::size_t from) const
    {
        return std::string_view(reinterpret_cast<const char*>(text), length).find(what, from);
    }

    bool startsWith(std::string_view what, std::size_t from) const
    {
        return from <= length && length - from >= what.size() &&
               std::memcmp(text + from, what.data(), what.size()) == 0;
    }

    bool startsWithIgnoringCase(std::string_view what, std::size_t from) const
    {
        for (std::size_t i = 0; i < what.size(); ++i)
        {
            auto c = at(from + i);
            if (c >= 'A' && c <= 'Z')
                c = (unsigned char)(c - 'A' + 'a');
            if (c != (unsigned char)what[i])
                return false;
        }
        return true;
    }

    // One whole character, as the reader steps over it.
    void stepOverCharacter()
    {
        const auto lead = at(pos);
        pos += lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    }

    // The reader's skipNextWhiteSpace: spaces, comments and processing instructions. Returns
    // whether it passed a processing instruction.
    bool skipSpace()
    {
        auto passedInstruction = false;

        for (;;)
        {
            while (pos < length && isSpace(text[pos]))
                ++pos;

            if (pos >= length)
            {
                outOfData = true;
                break;
            }

            const auto isComment = text[pos] == '<' && startsWith("!--", pos + 1);
            const auto isInstruction = text[pos] == '<' && at(pos + 1) == '?';
            if (!isComment && !isInstruction)
                break;

            // The reader looks for the end after the opening; without one it stops past the
            // opening.
            const auto opening = isComment ? std::size_t{4} : std::size_t{2};
            const std::string_view ending = isComment ? "-->" : "?>";
            const auto close = find(ending, pos + opening);
            if (close == npos)
            {
                pos += opening;
                outOfData = true;
                break;
            }

            pos = close + ending.size();
            passedInstruction = passedInstruction || isInstruction;
        }

        return passedInstruction;
    }

    // The reader's parseHeader and parseDTD.
    bool readProlog()
    {
        skipSpace();

        if (startsWith("<?xml", pos))
        {
            const auto close = find("?>", pos);
            if (close == npos)
                return false;
            pos = close + 2;
            skipSpace();
        }

        if (!startsWith("<!DOCTYPE", pos))
            return true;

        pos += 9;
        const auto start = pos;

        for (int open = 1; open > 0; ++pos)
        {
            if (pos >= length)
                return false;
            if (text[pos] == '<')
                ++open;
            else if (text[pos] == '>')
                --open;
        }

        for (auto i = start; i + 1 < pos; ++i)
            if (!isSpace(text[i]))
                hasDocumentType = true;

        return true;
    }

    // The name at pos, as far as the reader takes it; an empty view if there is none, and a
    // refusal if the reader's decision depends on the locale.
    bool readName(std::string_view& name)
    {
        const auto start = pos;
        while (pos < length && isNameCharacter(text[pos]))
            ++pos;
        name = std::string_view(reinterpret_cast<const char*>(text) + start, pos - start);
        return at(pos) < 0x80;
    }

    // The reader's readNextElement from the '<' of a start tag, up to and including its '>' or
    // "/>": open when the element's content follows.
    Tag readStartTag()
    {
        ++pos;
        std::string_view tagName;
        if (!readName(tagName))
            return Tag::refused;

        if (tagName.empty())
        {
            skipSpace();
            if (!readName(tagName) || tagName.empty())
                return Tag::refused;
        }

        if (!acceptsName(tagName) || ++elementCount > StateBlockGuard::mostElements)
            return Tag::refused;

        attributeNames.clear();

        for (;;)
        {
            skipSpace();
            const auto c = at(pos);

            if (c >= 0x80)
                return Tag::refused;

            if (c == '/' && at(pos + 1) == '>')
            {
                pos += 2;
                return attributesAccepted() ? Tag::closed : Tag::refused;
            }

            if (c == '>')
            {
                ++pos;
                return attributesAccepted() ? Tag::open : Tag::refused;
            }

            if (!isNameCharacter(c))
                // An illegal character ends the document; at the end of the text the reader
                // quietly takes the element as it stands.
                return outOfData && attributesAccepted() ? Tag::closed : Tag::refused;

            std::string_view attributeName;
            if (!readName(attributeName))
                return Tag::refused;

            skipSpace();
            const auto equals = at(pos);
            if (equals != '=')
                return Tag::refused;
            ++pos;

            skipSpace();
            const auto quote = at(pos);
            if (quote >= 0x80)
                return Tag::refused;

            // An '=' without a quoted value ends the element there without an error; the reader
            // goes on with what follows as its parent's content.
            if (quote != '"' && quote != '\'')
                return attributesAccepted() ? Tag::closed : Tag::refused;

            if (!acceptsName(attributeName) || ++attributeCount > StateBlockGuard::mostAttributes)
                return Tag::refused;

            attributeNames.push_back(attributeName);

            if (!readQuotedValue(quote))
                return Tag::refused;
        }
    }

    bool acceptsName(std::string_view name) const
    {
        return names == StateBlockGuard::Names::asTheReaderTakesThem ||
               startsXmlName((unsigned char)name.front());
    }

    bool attributesAccepted()
    {
        if (names == StateBlockGuard::Names::asTheReaderTakesThem || attributeNames.size() < 2)
            return true;

        std::unordered_set<std::string_view> seen(attributeNames.size());
        for (const auto name : attributeNames)
            if (!seen.insert(name).second)
                return false;
        return true;
    }

    // The reader's readQuotedString from the opening quote.
    bool readQuotedValue(unsigned char quote)
    {
        for (++pos;;)
        {
            const auto c = at(pos);

            if (c == quote)
            {
                ++pos;
                return true;
            }

            if (pos >= length)
                return false;

            if (c == '&')
            {
                if (!readEntity(Context::attributeValue))
                    return false;
            }
            else
            {
                ++pos;
            }
        }
    }

    // The reader's character content: text, comments and references up to the next '<'.
    bool readText()
    {
        for (;;)
        {
            const auto c = at(pos);

            if (c == '<')
            {
                if (!startsWith("!--", pos + 1))
                    return true;

                const auto close = find("-->", pos + 4);
                if (close == npos)
                    return false;
                pos = close + 3;
            }
            else if (pos >= length)
            {
                return false;
            }
            else if (c == '&')
            {
                if (!readEntity(Context::content))
                    return false;
            }
            else
            {
                ++pos;
            }
        }
    }

    // The reader's readEntity from the '&'.
    bool readEntity(Context context)
    {
        ++pos;

        for (const std::string_view builtIn : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            if (startsWithIgnoringCase(builtIn, pos))
            {
                pos += builtIn.size();
                return true;
            }
        }

        if (at(pos) == '#')
        {
            ++pos;

            if (at(pos) == 'x' || at(pos) == 'X')
            {
                ++pos;
                for (int digits = 0; at(pos) != ';' && hexValue(at(pos)) >= 0 && ++digits <= 8;)
                    ++pos;

                // The reader steps over whatever ended the number, even the end of the text.
                if (pos >= length)
                    return false;
                stepOverCharacter();
                return true;
            }

            if (at(pos) >= '0' && at(pos) <= '9')
            {
                for (int digits = 0;; stepOverCharacter())
                {
                    if (pos >= length)
                        return true;
                    if (at(pos) == ';' || ++digits > 12)
                        break;
                }
                stepOverCharacter();
            }

            return true;
        }

        // A named reference runs to the next ';'. With none left the reader gives up on the
        // document, after searching the rest of the text once for every further '&' of the text.
        // With a document type declaration it expands the name from that declaration,
        // recursively and without a bound on time or depth. In content, a name that begins with
        // '<' is read again as elements, with none of the checks above.
        const auto semicolon = find(";", pos);
        if (semicolon == npos || hasDocumentType)
            return false;

        if (context == Context::content && at(pos) == '<' && semicolon > pos + 1)
            return false;

        pos = semicolon + 1;
        return true;
    }

    const unsigned char* const text;
    const std::size_t length;
    const StateBlockGuard::Names names;

    std::size_t pos = 0;
    bool outOfData = false;
    bool hasDocumentType = false;
    std::size_t attributeCount = 0;
    std::vector<std::string_view> attributeNames;
    std::size_t elementCount = 0;
};
} // namespace

bool StateBlockGuard::admits(const void* data, int sizeInBytes, Names names)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const unsigned char*>(data);

    if (std::memcmp(bytes, "VC2!", 4) != 0)
        return true;

    const auto declared =
        (std::int32_t)((std::uint32_t)bytes[4] | (std::uint32_t)bytes[5] << 8 |
                       (std::uint32_t)bytes[6] << 16 | (std::uint32_t)bytes[7] << 24);
    if (declared <= 0)
        return true;

    const auto textBytes = (std::size_t)(declared < sizeInBytes - 8 ? declared : sizeInBytes - 8);
    const auto length = strictUtf8Length(bytes + 8, textBytes);

    return length >= 0 && ReaderWalk(bytes + 8, (std::size_t)length, names).admits();
}
} // namespace quorbell
