#include "ComponentState.h"

#include <cstdint>
#include <cstring>

namespace quorbell::vst3
{
namespace
{
constexpr char marker[] = "JUCEPrivateData";
constexpr std::size_t markerSize = sizeof(marker) - 1;
constexpr std::size_t sizeFieldSize = 8;
constexpr std::size_t placeholderSize = 8;

// The wrapper's tree holds one property; nesting beyond this is not its tree, and the framework's
// reader would recurse once per level.
constexpr int deepestTree = 16;

// Nor are many properties and trees: the framework's reader looks each new property name up among
// the ones before it and keeps every name in one sorted pool, in time quadratic in their number
// (ten thousand take tens of milliseconds).
constexpr std::size_t mostItems = 64;

// Reads a value tree in the framework's stream format (ValueTree::writeToStream), as
// ValueTree::readFromStream and var::readFromStream do, and says whether it is one whole tree that
// fills its bytes exactly. Every count must fit in the bytes left, so the work is linear in them.
class TreeReader
{
public:
    TreeReader(const unsigned char* treeBytes, std::size_t treeSize)
        : bytes(treeBytes), size(treeSize)
    {
    }

    bool fillsItsBytes() { return readTree(0) && pos == size; }

private:
    std::size_t left() const { return size - pos; }

    bool skip(std::size_t count)
    {
        if (count > left())
            return false;
        pos += count;
        return true;
    }

    // A zero-terminated string; the framework ignores properties and trees with empty names.
    bool readName()
    {
        const auto* end = static_cast<const unsigned char*>(std::memchr(bytes + pos, 0, left()));
        if (end == nullptr || end == bytes + pos)
            return false;
        pos = (std::size_t)(end - bytes) + 1;
        return true;
    }

    // OutputStream::writeCompressedInt: a byte giving the number of bytes that follow (the top
    // bit for a negative value), then the value's low bytes. Counts and sizes are never negative.
    bool readCount(std::size_t& count)
    {
        if (left() < 1)
            return false;
        const auto head = bytes[pos++];
        const auto numBytes = (std::size_t)(head & 0x7f);
        if ((head & 0x80) != 0 || numBytes > 4 || numBytes > left())
            return false;

        std::uint32_t value = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            value |= (std::uint32_t)bytes[pos + i] << (8 * i);
        pos += numBytes;

        if (value > 0x7fffffffu)
            return false;
        count = value;
        return true;
    }

    // Properties, trees and array elements, against the most the wrapper's tree may hold.
    bool count(std::size_t items)
    {
        if (items > itemsLeft)
            return false;
        itemsLeft -= items;
        return true;
    }

    bool readVar(int depth)
    {
        std::size_t numBytes = 0;
        if (!readCount(numBytes))
            return false;
        if (numBytes == 0)
            return true;
        if (left() < 1)
            return false;

        switch (bytes[pos++])
        {
        case 1: // int
            return skip(4);
        case 2: // true
        case 3: // false
            return true;
        case 4: // double
        case 6: // int64
            return skip(8);
        case 7: // array
        {
            std::size_t elements = 0;
            if (depth >= deepestTree || !readCount(elements) || elements > left() ||
                !count(elements))
                return false;
            for (std::size_t i = 0; i < elements; ++i)
                if (!readVar(depth + 1))
                    return false;
            return true;
        }
        default: // text, binary data and types the reader skips: numBytes - 1 bytes follow
            return skip(numBytes - 1);
        }
    }

    bool readTree(int depth)
    {
        std::size_t properties = 0;
        if (depth >= deepestTree || !readName() || !readCount(properties) ||
            properties > left() / 2 || !count(properties + 1))
            return false;

        for (std::size_t i = 0; i < properties; ++i)
            if (!readName() || !readVar(depth))
                return false;

        std::size_t children = 0;
        if (!readCount(children) || children > left() / 3)
            return false;

        for (std::size_t i = 0; i < children; ++i)
            if (!readTree(depth + 1))
                return false;

        return true;
    }

    const unsigned char* const bytes;
    const std::size_t size;
    std::size_t pos = 0;
    std::size_t itemsLeft = mostItems;
};

// The size of the binary XML block at the start of `state`, if it lies within `room` bytes.
std::size_t ownBlockSize(const unsigned char* state, std::size_t room)
{
    if (room < 9 || std::memcmp(state, "VC2!", 4) != 0)
        return 0;

    std::uint32_t textLength = 0;
    for (std::size_t i = 0; i < 4; ++i)
        textLength |= (std::uint32_t)state[4 + i] << (8 * i);

    const auto blockSize = (std::uint64_t)textLength + 9;
    return blockSize <= room ? (std::size_t)blockSize : 0;
}
} // namespace

std::size_t loadableStateSize(const void* state, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(state);

    if (size < markerSize + sizeFieldSize ||
        std::memcmp(bytes + size - markerSize, marker, markerSize) != 0)
        return size;

    const auto room = size - markerSize - sizeFieldSize;

    std::uint64_t treeSize = 0;
    for (std::size_t i = 0; i < sizeFieldSize; ++i)
        treeSize |= (std::uint64_t)bytes[room + i] << (8 * i);

    // The wrapper skips the placeholder before the tree as well, and reads no tree of size 0.
    if (room >= placeholderSize && treeSize <= room - placeholderSize &&
        (treeSize == 0 ||
         TreeReader(bytes + room - treeSize, (std::size_t)treeSize).fillsItsBytes()))
        return size;

    // The block that remains is looked at again: one that itself ends in the marker would have
    // its end taken for a trailer.
    const auto block = ownBlockSize(bytes, room);
    return block == 0 ? 0 : loadableStateSize(state, block);
}
} // namespace quorbell::vst3
