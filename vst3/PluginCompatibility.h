#pragma once

// The VST 3 plug-in compatibility interface, declared from its published definition: the VST 3
// SDK that JUCE 7 bundles predates it. A host creates the "Plugin Compatibility Class" of a
// module and asks it, as UTF-8 JSON, which older class IDs the module's classes replace.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

#define kPluginCompatibilityClass "Plugin Compatibility Class"

namespace Steinberg
{
class IPluginCompatibility : public FUnknown
{
public:
    // Writes the compatibility JSON into the stream; kResultTrue on success.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
} // namespace Steinberg
