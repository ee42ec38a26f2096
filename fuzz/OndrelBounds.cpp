#include "StateBounds.h"

namespace quorbell::fuzz
{
// Ondrel's settings are host parameters; an equaliser boosting by up to 9 dB does not clamp.
const std::vector<GainBound> stateBounds = {};
const float outputLimit = unlimited;
} // namespace quorbell::fuzz
