#include "StateBounds.h"

namespace quorbell::fuzz
{
// Sorvane keeps its gains as linear factors: 0 to +24 dB in, -12 to +12 dB out; it clamps its
// output to full scale.
const std::vector<GainBound> stateBounds = {{"inputGain", 1.0, 15.848933},
                                            {"outputGain", 0.25118864, 3.981072}};
const float outputLimit = 1.0f;
} // namespace quorbell::fuzz
