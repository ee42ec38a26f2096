#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace quorbell
{
// A host may hand over a block longer than the size it prepared the plug-in for, though it
// promised not to. Such a block is processed as consecutive pieces of the prepared size, so that
// it sounds exactly as the same audio sent in prepared-size blocks; any other block, an empty one
// included, is processed as it comes. Before the first preparation (`preparedSize` 0) there is no
// size to keep to.
template <typename ProcessPiece>
void processInPreparedSizePieces(juce::AudioBuffer<float>& buffer, int preparedSize,
                                 ProcessPiece&& processPiece)
{
    const auto numSamples = buffer.getNumSamples();

    if (preparedSize <= 0 || numSamples <= preparedSize)
    {
        processPiece(buffer);
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += preparedSize)
    {
        juce::AudioBuffer<float> piece(channels, buffer.getNumChannels(), start,
                                       std::min(preparedSize, numSamples - start));
        processPiece(piece);
    }
}
} // namespace quorbell
