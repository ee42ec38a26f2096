#pragma once

#include <cstddef>

namespace quorbell
{
// The largest state a host may hand back to one of our plug-ins: the VST 3 component state (the
// plug-in's block and the framework's trailer) or the AAX chunk. Every state our plug-ins write is
// a few hundred bytes. JUCE's readers take time quadratic in some well-formed shapes (many distinct
// properties in one value tree, many character references in one attribute) and memory in
// proportion to many small elements, so a larger state is refused before anything reads it; within
// this size any state loads in milliseconds.
inline constexpr std::size_t largestStoredState = 64 * 1024;

// What the VST 3 wrapper appends to the plug-in's block (its private tree holds only the bypass
// switch, some sixty bytes), with room to spare: a plug-in's own block stays this far below the
// bound so that the whole state it saves loads again.
inline constexpr std::size_t roomForWrapperTrailer = 1024;
} // namespace quorbell
