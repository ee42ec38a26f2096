#include "StateBounds.h"

namespace quorbell::fuzz
{
// Kestrum's settings are host parameters; its output is hard-clipped to full scale.
const std::vector<GainBound> stateBounds = {};
const float outputLimit = 1.0f;
} // namespace quorbell::fuzz
