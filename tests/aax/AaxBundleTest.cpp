// The built AAX libraries, loaded the way a host loads them: dlopen, the seven entry points,
// registration, and one instance driven through its whole life.

#include "aax/AaxInterface.h"
#include "aax/RecordingDescription.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using quorbell::aax::ChunkReceiver;
using quorbell::aax::Instance;
using quorbell::aax::InstanceFactory;
using quorbell::aax::RecordingDescription;
using quorbell::aax::Result;
using quorbell::aax::StemFormat;

double sorvaneInputGain(const juce::XmlElement& state)
{
    return state.getDoubleAttribute("inputGain", -1.0);
}

double kestrumInputGain(const juce::XmlElement& state)
{
    const auto* parameter = state.getChildByAttribute("id", "inputGain");
    return parameter != nullptr ? parameter->getDoubleAttribute("value", -1.0) : -1.0;
}

struct Bundle
{
    const char* name;
    const char* libraryPath;
    const char* effectIdentifier;
    std::uint32_t packageVersion;
    std::uint32_t productId;
    // A state the plug-in would save with a non-default input gain, and how to read it back.
    const char* state;
    double (*inputGainIn)(const juce::XmlElement&);
    double storedInputGain;
};

const Bundle bundles[]{
    {"Sorvane", SORVANE_AAX_PATH, "com.Quorbell.Sorvane", 0x10000, 0x50316b69 /* P1ki */,
     R"(<SorvaneParameters inputGain="2.0" outputGain="0.5" version="1.0"/>)", sorvaneInputGain,
     2.0},
    {"Kestrum", KESTRUM_AAX_PATH, "com.Quorbell.Kestrum", 0x40000, 0x47396533 /* G9e3 */,
     R"(<PARAMS><PARAM id="inputGain" value="6.0"/><PARAM id="outputGain" value="-3.0"/></PARAMS>)",
     kestrumInputGain, 6.0},
};

constexpr std::uint32_t manu = 0x4d616e75;
constexpr const char* entryPointNames[]{
    "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
    "ACFStartup",        "ACFShutdown",          "ACFGetSDKVersion"};

struct ChunkCopy final : ChunkReceiver
{
    void receive(const void* data, std::uint32_t size) override
    {
        const auto* bytes = static_cast<const char*>(data);
        chunk.assign(bytes, bytes + size);
    }

    std::vector<char> chunk;
};

// A block of two sines in different channels, with a copy of what went in.
struct Block
{
    Block(int numChannels, int numSamples)
        : samples(static_cast<size_t>(numChannels),
                  std::vector<float>(static_cast<size_t>(numSamples)))
    {
        for (size_t channel = 0; channel < samples.size(); ++channel)
            for (size_t i = 0; i < samples[channel].size(); ++i)
                samples[channel][i] =
                    0.5f * std::sin(0.03f * static_cast<float>((channel + 1) * (i + 1)));
        input = samples;
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }

    Result renderWith(Instance& instance)
    {
        return instance.render(pointers.data(), static_cast<std::int32_t>(pointers.size()),
                               static_cast<std::int32_t>(samples[0].size()));
    }

    bool isUnchanged() const { return samples == input; }

    bool isFinite() const
    {
        for (const auto& channel : samples)
            for (auto sample : channel)
                if (!std::isfinite(sample))
                    return false;
        return true;
    }

    std::vector<std::vector<float>> samples;
    std::vector<std::vector<float>> input;
    std::vector<float*> pointers;
};

class AaxBundle : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        library = dlopen(GetParam().libraryPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }

    void TearDown() override
    {
        if (library != nullptr)
            dlclose(library);
    }

    template <typename Function> Function* entryPoint(const char* name) const
    {
        return reinterpret_cast<Function*>(dlsym(library, name));
    }

    Result startup() const { return entryPoint<decltype(ACFStartup)>("ACFStartup")(); }
    Result shutdown() const { return entryPoint<decltype(ACFShutdown)>("ACFShutdown")(); }

    Instance* createInstance() const
    {
        InstanceFactory* factory = nullptr;
        const auto getClassFactory = entryPoint<decltype(ACFGetClassFactory)>("ACFGetClassFactory");
        if (getClassFactory(GetParam().effectIdentifier, &factory) != Result::success)
            return nullptr;
        return factory->create();
    }

    void* library = nullptr;
};

TEST_P(AaxBundle, ExportsTheSevenEntryPointsAndNothingOfTheFramework)
{
    for (const auto* name : entryPointNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;

    EXPECT_EQ(dlsym(library, "_Z18createPluginFilterv"), nullptr) << "createPluginFilter";

    std::uint64_t version = 0;
    EXPECT_EQ(entryPoint<decltype(ACFGetSDKVersion)>("ACFGetSDKVersion")(&version),
              Result::success);
    EXPECT_EQ(version, quorbell::aax::interfaceVersion);
}

TEST_P(AaxBundle, RegistersItsIdentity)
{
    const auto& bundle = GetParam();
    RecordingDescription description;
    const auto registerPlugin = entryPoint<decltype(ACFRegisterPlugin)>("ACFRegisterPlugin");
    const auto registerComponent =
        entryPoint<decltype(ACFRegisterComponent)>("ACFRegisterComponent");

    EXPECT_EQ(registerPlugin(&description), Result::notStarted);
    ASSERT_EQ(startup(), Result::success);
    ASSERT_EQ(registerPlugin(&description), Result::success);
    ASSERT_EQ(registerComponent(&description), Result::success);

    EXPECT_EQ(description.effectIdentifier, bundle.effectIdentifier);
    EXPECT_EQ(description.manufacturerName, "Quorbell");
    EXPECT_EQ(description.packageNames, (std::vector<std::string>{bundle.name, bundle.name}));
    EXPECT_EQ(description.packageVersion, bundle.packageVersion);
    EXPECT_EQ(description.categoryBits, 0u);
    EXPECT_EQ(description.effectNames, std::vector<std::string>{bundle.name});
    EXPECT_TRUE(description.midiNodes.empty());
    EXPECT_TRUE(description.meters.empty());

    // Plug-in IDs of the framework's per-layout scheme: 'jcbb' and 'jccc' native, 'jybb' and
    // 'jycc' AudioSuite.
    struct Expected
    {
        StemFormat format;
        std::uint32_t nativeId;
        std::uint32_t audioSuiteId;
    };
    const Expected expected[]{{StemFormat::mono, 0x6a636262, 0x6a796262},
                              {StemFormat::stereo, 0x6a636363, 0x6a796363}};

    ASSERT_EQ(description.components.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const auto& component = description.components[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(component.input, expected[i].format);
        EXPECT_EQ(component.output, expected[i].format);
        EXPECT_EQ(component.manufacturerId, manu);
        EXPECT_EQ(component.productId, bundle.productId);
        EXPECT_EQ(component.nativePluginId, expected[i].nativeId);
        EXPECT_EQ(component.audioSuitePluginId, expected[i].audioSuiteId);
    }

    EXPECT_EQ(shutdown(), Result::success);
}

TEST_P(AaxBundle, RunsAnInstanceThroughItsWholeLife)
{
    ASSERT_EQ(startup(), Result::success);
    Instance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->getBypassName(), "Master Bypass");
    EXPECT_EQ(entryPoint<decltype(ACFCanUnloadNow)>("ACFCanUnloadNow")(), Result::busy);

    for (const auto format : {StemFormat::stereo, StemFormat::mono})
    {
        const int numChannels = format == StemFormat::stereo ? 2 : 1;
        SCOPED_TRACE(numChannels);
        ASSERT_EQ(instance->prepare(format, format, 44100.0, 512), Result::success);

        instance->setMasterBypass(false);
        Block processed(numChannels, 512);
        ASSERT_EQ(processed.renderWith(*instance), Result::success);
        EXPECT_FALSE(processed.isUnchanged());
        EXPECT_TRUE(processed.isFinite());

        instance->setMasterBypass(true);
        Block bypassed(numChannels, 512);
        ASSERT_EQ(bypassed.renderWith(*instance), Result::success);
        EXPECT_TRUE(bypassed.isUnchanged());
        instance->setMasterBypass(false);
    }

    // The host's audio thread brings a block four times larger than announced.
    Block larger(1, 2048);
    Result rendered = Result::notPrepared;
    std::thread audio([&] { rendered = larger.renderWith(*instance); });
    audio.join();
    ASSERT_EQ(rendered, Result::success);
    EXPECT_FALSE(larger.isUnchanged());
    EXPECT_TRUE(larger.isFinite());

    Block afterwards(1, 512);
    ASSERT_EQ(afterwards.renderWith(*instance), Result::success);
    EXPECT_TRUE(afterwards.isFinite());

    instance->destroy();
    EXPECT_EQ(entryPoint<decltype(ACFCanUnloadNow)>("ACFCanUnloadNow")(), Result::success);
    EXPECT_EQ(shutdown(), Result::success);
}

TEST_P(AaxBundle, SavesAndRestoresTheBareStateBlockAsItsChunk)
{
    const auto& bundle = GetParam();
    ASSERT_EQ(startup(), Result::success);
    Instance* first = createInstance();
    Instance* second = createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    juce::MemoryBlock stored;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(bundle.state), stored);
    ASSERT_EQ(first->setChunk(stored.getData(), static_cast<std::uint32_t>(stored.getSize())),
              Result::success);

    ChunkCopy saved;
    ASSERT_EQ(first->getChunk(saved), Result::success);
    ASSERT_GT(saved.chunk.size(), 9u);
    EXPECT_EQ(std::string(saved.chunk.data(), 4), "VC2!");
    const auto textLength = juce::ByteOrder::littleEndianInt(saved.chunk.data() + 4);
    EXPECT_EQ(saved.chunk.size(), textLength + 9u) << "nothing may follow the state block";
    EXPECT_EQ(saved.chunk.back(), '\0');

    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.chunk.data(),
                                                            static_cast<int>(saved.chunk.size()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(bundle.inputGainIn(*xml), bundle.storedInputGain);

    ChunkCopy fresh;
    ASSERT_EQ(second->getChunk(fresh), Result::success);
    EXPECT_NE(fresh.chunk, saved.chunk);
    ASSERT_EQ(second->setChunk(saved.chunk.data(), static_cast<std::uint32_t>(saved.chunk.size())),
              Result::success);
    ChunkCopy restored;
    ASSERT_EQ(second->getChunk(restored), Result::success);
    EXPECT_EQ(restored.chunk, saved.chunk);

    first->destroy();
    second->destroy();
    EXPECT_EQ(shutdown(), Result::success);
}

INSTANTIATE_TEST_SUITE_P(SorvaneAndKestrum, AaxBundle, ::testing::ValuesIn(bundles),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
