#include "common/HostedPlugin.h"

namespace quorbell::test
{
HostedPlugin loadVst3(const juce::String& bundlePath, double sampleRate, int blockSize)
{
    HostedPlugin result;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundlePath);

    if (found.isEmpty())
    {
        result.error = "no plug-in found in " + bundlePath;
        return result;
    }

    result.description = *found.getFirst();
    result.instance = format.createInstanceFromDescription(result.description, sampleRate,
                                                           blockSize, result.error);
    return result;
}
} // namespace quorbell::test
