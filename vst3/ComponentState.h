#pragma once

#include <cstddef>

namespace quorbell::vst3
{
// A component state as JUCE's VST 3 wrapper writes it: the plug-in's own block, then the
// wrapper's trailer of eight zero bytes, its private value tree (the bypass switch), the tree's
// size as a little-endian 64-bit integer and the marker "JUCEPrivateData". On loading, the wrapper
// trusts that size and the tree's counts of properties and children: a damaged trailer makes it
// read outside the block or loop for minutes, and many properties, though well-formed, take it
// time quadratic in their number.
//
// Returns how many leading bytes of `state` the wrapper may be given. A state without the marker,
// and one whose trailer is sound and holds a few dozen properties at most, is given whole. Any
// other trailer is dropped: what remains is the plug-in's own block, a binary XML block ("VC2!",
// the text length, the text, a zero byte) whose header gives its size, or nothing where that does
// not fit before the trailer either.
std::size_t loadableStateSize(const void* state, std::size_t size);
} // namespace quorbell::vst3
