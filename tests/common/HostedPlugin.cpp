/*
 * Loads a VST 3 bundle through JUCE's hosting format and checks the description a host would see.
 * loadVst3 reports failure in its error text rather than by failing the test.
 */
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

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

    // Only the first type found is used; createInstanceFromDescription leaves instance null and
    // fills error when it fails.
    result.description = *found.getFirst();
    result.instance = format.createInstanceFromDescription(result.description, sampleRate,
                                                           blockSize, result.error);
    return result;
}

void expectDescription(const juce::PluginDescription& description, const char* name,
                       const char* version, const char* category)
{
    EXPECT_EQ(description.name, name);
    // The manufacturer is the one fixed value; name, version and category come from the caller.
    EXPECT_EQ(description.manufacturerName, "Quorbell");
    EXPECT_EQ(description.version, version);
    EXPECT_EQ(description.category, category);
}
} // namespace quorbell::test
