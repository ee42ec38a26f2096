#pragma once

#include <limits>
#include <vector>

namespace quorbell::fuzz
{
// A gain stored as an attribute of the state's root element, with the range the plug-in keeps it
// in. Plug-ins whose settings are all host parameters list none: the parameters carry their ranges.
struct GainBound
{
    const char* attribute;
    double minimum;
    double maximum;
};

// Each plug-in's fuzz target defines these.
extern const std::vector<GainBound> stateBounds;
// The largest output magnitude the plug-in lets through (infinity where it does not clamp).
extern const float outputLimit;

constexpr float unlimited = std::numeric_limits<float>::infinity();
} // namespace quorbell::fuzz
