#pragma once

#include <cstddef>

namespace quorbell
{
// Stands in front of JUCE's XML reader for a binary XML state block ("VC2!", the text length, the
// text). The reader is safe on what our plug-ins write and on most damage, but not on everything
// a damaged or hostile project can hold: it recurses once per nested element, never returns from
// some processing instructions, runs past the end of broken UTF-8 and of some character
// references, and expands entities of a document type declaration without bound. The guard
// follows the reader's own grammar over the text once, in time linear in its size, and refuses
// exactly those blocks, as well as blocks the reader would give up on anyway. Any other block is
// left to the reader, which then reads what the plug-in wrote before.
class StateBlockGuard
{
public:
    enum class Names
    {
        // Names as the reader takes them (Sorvane reads two attributes by name and nothing else).
        asTheReaderTakesThem,
        // Element and attribute names that XML allows, each attribute named once per element: a
        // parameter store keeps what it loads and writes it back, and would otherwise save a
        // document it cannot read again, or keep a value its parameter does not hold.
        xmlNamesEachAttributeOnce
    };

    // Our states are two levels deep. The reader and the trees made from its elements take some
    // hundreds of bytes of stack per level, so 64 levels stay within a few tens of kilobytes on
    // any host thread, while tens of thousands overflow even a main thread's stack.
    static constexpr int deepestNesting = 64;

    // The attribute names of each element sit in a list that the parameter store searches from the
    // start for every name it sets or reads back, and the reader keeps every distinct name, of
    // elements and of attributes, in one sorted pool that grows by insertion: both take time
    // quadratic in the number of names. A block may hold this many attributes; loading such a
    // block takes milliseconds. Our states hold at most eight attributes.
    static constexpr std::size_t mostAttributes = 8192;

    // Every element becomes a tree in a parameter store, which allocates, walks and copies all of
    // them at every load and save, some microseconds each. A block may hold this many elements,
    // so that loading it takes a few milliseconds; ours hold at most five.
    static constexpr std::size_t mostElements = 4096;

    // Whether the reader may be given the block. A block the reader does not take as XML at all
    // (too short, another magic, a length of zero or less) is admitted: the reader refuses it
    // itself without reading the text.
    static bool admits(const void* data, int sizeInBytes, Names names);
};
} // namespace quorbell
