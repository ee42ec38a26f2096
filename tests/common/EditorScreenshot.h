#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quorbell::test
{
// Opens the processor's editor in a real window at the top left of the X display, lets it
// paint, and captures exactly its area at 100 % scale into a PNG with ImageMagick's `import`.
// Returns whether the picture was written.
bool captureEditor(juce::AudioProcessor& processor, const juce::File& output);
} // namespace quorbell::test
