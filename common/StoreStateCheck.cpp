#include "common/StoreStateCheck.h"

#include "common/StateBlockGuard.h"
#include "common/StoredStateSize.h"

#include <cstring>

namespace quorbell
{
namespace
{
// The store hands a loaded value to the parameter as a normalised value, then reads back the
// parameter's own value: each step snaps to the range's interval and limits to the range.
float heldValue(const juce::RangedAudioParameter& parameter, float loaded)
{
    const auto once = parameter.convertFrom0to1(parameter.convertTo0to1(loaded));
    return parameter.convertFrom0to1(parameter.convertTo0to1(once));
}

// The bytes JUCE's XML writer gives `text` in an attribute value (escapeIllegalXmlChars in
// juce_XmlElement.cpp): the characters of its table of legal ones as they are, four with an
// entity reference, and every other character, line ends included, as a decimal reference.
std::size_t writtenSize(const juce::String& text)
{
    static constexpr const char* legalPunctuation = " .,;:-()_+=?!$#@[]/|*%~{}'\\";
    std::size_t size = 0;

    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = (juce::uint32)t.getAndAdvance();
        const auto isLegal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') ||
                             (c < 128 && std::strchr(legalPunctuation, (int)c) != nullptr);

        if (isLegal)
            size += 1;
        else if (c == '&')
            size += 5;
        else if (c == '"')
            size += 6;
        else if (c == '<' || c == '>')
            size += 4;
        else
            size += 3 + (std::size_t)juce::String((int)c).length();
    }

    return size;
}

// What the guard counts in the block a store would save from a tree, and its size. The tree's
// own stream form is read once, in order: asking the tree for each property by name, or writing it
// out as XML, would take time quadratic in the number of attributes of an element.
class SavedBlock
{
public:
    explicit SavedBlock(const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream written;
        tree.writeToStream(written);
        juce::MemoryInputStream stream(written.getData(), written.getDataSize(), false);

        // "VC2!", the text length, the declaration and a space, the root, a zero byte.
        bytes = 8 + std::strlen("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + 1;
        add(stream, 1);
    }

    bool loadsAgain() const
    {
        return bytes + roomForWrapperTrailer <= largestStoredState &&
               attributes <= StateBlockGuard::mostAttributes &&
               elements <= StateBlockGuard::mostElements &&
               deepest <= StateBlockGuard::deepestNesting;
    }

private:
    // One element as ValueTree::writeToStream wrote it, as ValueTree::createXml writes it.
    void add(juce::MemoryInputStream& stream, int depth)
    {
        const auto name = stream.readString();
        const auto nameSize = (std::size_t)name.getNumBytesAsUTF8();
        ++elements;
        deepest = juce::jmax(deepest, depth);

        // "<name", then ' name="value"' per property; binary data as base64 under a longer name.
        bytes += 1 + nameSize;
        const auto numProperties = stream.readCompressedInt();
        for (int i = 0; i < numProperties; ++i)
        {
            const auto property = stream.readString();
            const auto value = juce::var::readFromStream(stream);
            const auto* binary = value.getBinaryData();
            bytes += 4 + (std::size_t)property.getNumBytesAsUTF8() +
                     (binary != nullptr
                          ? std::strlen("base64:") + writtenSize(binary->toBase64Encoding())
                          : writtenSize(value.toString()));
        }
        attributes += (std::size_t)juce::jmax(0, numProperties);

        // "/>", or ">" and the children and "</name>".
        const auto numChildren = stream.readCompressedInt();
        bytes += numChildren <= 0 ? 2 : 4 + nameSize;
        for (int i = 0; i < numChildren; ++i)
            add(stream, depth + 1);
    }

    std::size_t bytes = 0;
    std::size_t attributes = 0;
    int deepest = 0;
    std::size_t elements = 0;
};
} // namespace

bool settleAndCheckSave(juce::AudioProcessorValueTreeState& store, juce::ValueTree& tree)
{
    static const juce::Identifier id("id");
    static const juce::Identifier value("value");

    for (auto* each : store.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(each);
        if (parameter == nullptr || store.getParameter(parameter->paramID) != parameter)
            continue;

        juce::ValueTree binding;
        for (const auto& child : tree)
            if (child.getProperty(id).toString() == parameter->paramID)
                binding = child;

        if (!binding.isValid())
            return false;

        const auto loaded = binding.hasProperty(value)
                                ? static_cast<float>(binding.getProperty(value))
                                : parameter->convertFrom0to1(parameter->getDefaultValue());
        binding.setProperty(value, heldValue(*parameter, loaded), nullptr);
    }

    return SavedBlock(tree).loadsAgain();
}
} // namespace quorbell
