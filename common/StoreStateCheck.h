#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorbell
{
// A parameter store keeps whatever a loaded tree holds and writes it all back at the next save,
// with the missing parameters added and every value as its parameter holds it; the framework's
// writer also escapes characters its reader took raw. So a block that loads may save as one that
// does not: more attributes or elements than the state guard allows, or more bytes than a
// stored state may have.
//
// Gives the child that binds each of the store's parameters in `tree` (the last child naming it)
// the value the parameter will hold once the store takes the tree, which is what the store itself
// would write there at the next save, and says whether the block saved from the tree then loads
// again: admitted by the guard, and small enough to be stored with the VST 3 wrapper's trailer.
// Every parameter must already be named by a child of `tree`.
bool settleAndCheckSave(juce::AudioProcessorValueTreeState& store, juce::ValueTree& tree);
} // namespace quorbell
