// Loads the built Sorvane bundle through a VST 3 host and checks what the host sees.
#include "common/HostedPlugin.h"
#include "common/LayoutRule.h"
#include "common/Vst3Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Largest hiss sample: the hiss scale 1.5849e-5 times 1.5. The hiss through the wrapper cannot be
// seeded; its pink source (rms 0.19) passes 1 about once in 10^8 samples and was never seen past
// 1.07 in 2 * 10^9, so 1.5 lies far enough out that a false failure is below one in a billion.
constexpr float hissBound = 2.4e-5f;

// The processor's own block inside the host's state: the host keeps the component state as
// base64 under "IComponent"; JUCE's wrapper appends its private trailer after our block.
juce::MemoryBlock componentState(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());

    if (xml != nullptr)
        if (auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());

    return component;
}

juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostState,
                                     const juce::MemoryBlock& component)
{
    auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int)hostState.getSize());
    juce::MemoryBlock result;

    if (xml != nullptr)
    {
        if (auto* child = xml->getChildByName("IComponent"))
        {
            child->deleteAllTextElements();
            child->addTextElement(component.toBase64Encoding());
        }

        juce::AudioProcessor::copyXmlToBinary(*xml, result);
    }

    return result;
}

std::unique_ptr<juce::XmlElement> sorvaneXml(const juce::MemoryBlock& component)
{
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int)component.getSize());
}

juce::MemoryBlock sorvaneBlock(const juce::String& attributes)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(
        *juce::parseXML("<SorvaneParameters " + attributes + "/>"), block);
    return block;
}

float processSine(juce::AudioPluginInstance& plugin, int blocks, float amplitude)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto value = amplitude * (float)std::sin(0.05 * (block * 512 + i));
            buffer.setSample(0, i, value);
            buffer.setSample(1, i, value);
        }

        plugin.processBlock(buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                EXPECT_TRUE(std::isfinite(buffer.getSample(ch, i)));

        if (block >= blocks / 2)
            peak = std::max({peak, buffer.getMagnitude(0, 0, 512), buffer.getMagnitude(1, 0, 512)});
    }

    return peak;
}
} // namespace

TEST(SorvaneHost, BundleLoadsWithItsIdentity)
{
    auto hosted = quorbell::test::loadVst3(SORVANE_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    quorbell::test::expectDescription(hosted.description, "Sorvane", "1.0.0", "Fx");
    EXPECT_FALSE(hosted.description.isInstrument);
    EXPECT_EQ(hosted.description.numInputChannels, 2);
    EXPECT_EQ(hosted.description.numOutputChannels, 2);
    EXPECT_EQ(hosted.instance->getName(), "Sorvane");
    EXPECT_EQ(hosted.instance->getLatencySamples(), 0);
    EXPECT_EQ(hosted.instance->getParameters().size(), 1) << "only the wrapper's bypass";
}

TEST(SorvaneHost, AcceptsMonoAndStereoOnly)
{
    auto hosted = quorbell::test::loadVst3(SORVANE_VST3_PATH);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    quorbell::test::expectMonoOrStereoWithEqualInputAndOutput(
        [&](const auto& layout) { return hosted.instance->checkBusesLayoutSupported(layout); },
        quorbell::test::Offered::throughAVst3Host);
}

// Silence comes back as faint hiss only: proof that the block went through the plug-in.
TEST(SorvaneHost, ProcessesAudioThroughTheWrapper)
{
    auto hosted = quorbell::test::loadVst3(SORVANE_VST3_PATH, 48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& plugin = *hosted.instance;
    plugin.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin.processBlock(buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT(buffer.getMagnitude(ch, 0, 512), 0.0f);
        EXPECT_LE(buffer.getMagnitude(ch, 0, 512), hissBound);
    }

    // At the default gains a sine below full scale passes the clipper untouched.
    EXPECT_NEAR(processSine(plugin, 16, 0.9f), 0.9f, 0.01f);
    plugin.releaseResources();
}

// The state goes out and back through the wrapper: the host's saved block carries our block, and
// a block the host hands back reaches the audio (full drive holds a loud sine near 0.154).
TEST(SorvaneHost, StateRoundTripsThroughTheWrapper)
{
    auto hosted = quorbell::test::loadVst3(SORVANE_VST3_PATH, 48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& plugin = *hosted.instance;

    juce::MemoryBlock initial;
    plugin.getStateInformation(initial);
    const auto fresh = sorvaneXml(componentState(initial));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getTagName(), "SorvaneParameters");
    EXPECT_EQ(fresh->getStringAttribute("inputGain"), "1.0");
    EXPECT_EQ(fresh->getStringAttribute("outputGain"), "1.0");
    EXPECT_EQ(fresh->getStringAttribute("version"), "1.0");

    const auto loaded = withComponentState(
        initial, sorvaneBlock("inputGain=\"100\" outputGain=\"0.5\" version=\"1.0\""));
    plugin.setStateInformation(loaded.getData(), (int)loaded.getSize());

    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    const auto restored = sorvaneXml(componentState(saved));
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ((float)restored->getDoubleAttribute("inputGain"), 15.848933f);
    EXPECT_FLOAT_EQ((float)restored->getDoubleAttribute("outputGain"), 0.5f);

    plugin.prepareToPlay(48000.0, 512);
    const float peak = processSine(plugin, 24, 0.9f);
    EXPECT_NEAR(peak, 0.5f * 0.1538f, 0.01f);
    plugin.releaseResources();
}

// The module's own factory, read the way a host scans it: vendor fields and the two classes with
// the framework's identifier scheme built from "Manu" and "P1ki".
TEST(SorvaneHost, FactoryListsItsTwoClasses)
{
    using namespace Steinberg;
    quorbell::test::Vst3Module module(juce::File(SORVANE_VST3_PATH));
    ASSERT_TRUE(module.entered);
    ASSERT_NE(module.factory, nullptr);

    const auto listing = quorbell::test::listFactory(*module.factory);
    quorbell::test::expectFactoryInfo(listing.info, "https://www.quorbell.com", "");

    struct ClassCase
    {
        const char* category;
        TUID cid;
    };

    const ClassCase expected[] = {
        {"Audio Module Class", INLINE_UID(0xABCDEF01, 0x9182FAEB, 0x4D616E75, 0x50316B69)},
        {"Component Controller Class", INLINE_UID(0xABCDEF01, 0x1234ABCD, 0x4D616E75, 0x50316B69)},
    };

    ASSERT_EQ(listing.classes.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& classInfo = listing.classes[i];
        EXPECT_STREQ(classInfo.category, expected[i].category);
        EXPECT_EQ(std::memcmp(classInfo.cid, expected[i].cid, sizeof(TUID)), 0) << i;
        EXPECT_STREQ(classInfo.name, "Sorvane");
        EXPECT_STREQ(classInfo.vendor, "Quorbell");
        EXPECT_STREQ(classInfo.version, "1.0.0");
        EXPECT_STREQ(classInfo.subCategories, "Fx");
        EXPECT_EQ(classInfo.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(classInfo.classFlags, 0u);
    }

    EXPECT_TRUE(module.close());
}
