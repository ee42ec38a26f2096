// The built AAX libraries, loaded the way a host loads them: dlopen, the seven entry points,
// registration, one instance driven through its whole life, and the parameters a host sees and
// automates.

#include "AaxHost.h"
#include "aax/RecordingDescription.h"
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using quorbell::aax::Instance;
using quorbell::aax::masterBypassId;
using quorbell::aax::ParameterInfo;
using quorbell::aax::RecordingDescription;
using quorbell::aax::Result;
using quorbell::aax::StemFormat;
using quorbell::test::AaxLibrary;
using quorbell::test::AutomationRecorder;
using quorbell::test::ChunkCopy;
using quorbell::test::InstanceDeleter;
using quorbell::test::TextCopy;
using quorbell::test::valueOf;

// Reads the input gain from an attribute on the root element of a Sorvane state. Returns -1 when
// the attribute is absent, a value neither row's storedInputGain equals, so a lost gain fails the
// comparison.
double sorvaneInputGain(const juce::XmlElement& state)
{
    return state.getDoubleAttribute("inputGain", -1.0);
}

// Kestrum keeps each parameter as a child element named by its "id" attribute, so the gain is the
// "value" of the child whose id is "inputGain". A missing child or a missing attribute both give
// -1.
double kestrumInputGain(const juce::XmlElement& state)
{
    const auto* parameter = state.getChildByAttribute("id", "inputGain");
    return parameter != nullptr ? parameter->getDoubleAttribute("value", -1.0) : -1.0;
}

// One built plug-in and everything the parameterised AaxBundle tests expect of it; each test reads
// its row through GetParam().
struct Bundle
{
    // Expected as the package and effect name at registration, and used as the suffix of each
    // test's name.
    const char* name;
    const char* libraryPath;
    // Passed to ACFGetClassFactory to make instances, and expected back as the registered effect
    // identifier.
    const char* effectIdentifier;
    std::uint32_t packageVersion;
    // Expected on every registered component; the table's trailing comment beside each value gives
    // its characters.
    std::uint32_t productId;
    // A state the plug-in would save with a non-default input gain, and how to read it back.
    const char* state;
    // Parses the format that the state string is written in. After a save, it must return
    // storedInputGain.
    double (*inputGainIn)(const juce::XmlElement&);
    double storedInputGain;
    // The host's parameter list, and the values it is told of when that state is loaded.
    std::vector<std::string> parameterIds;
    // Normalised values that the host-listed parameters hold once the state is loaded, in the
    // order the host is told of them. Sorvane's is empty because its only listed parameter is the
    // master bypass, which a loaded chunk leaves alone.
    std::vector<std::pair<std::string, double>> loadedValues;
};

// The Kestrum row's numbers agree with each other: the state's inputGain 6.0 appears to the host
// as 0.25, and outputGain -3.0 as 0.875.
const Bundle bundles[]{
    {"Sorvane",
     SORVANE_AAX_PATH,
     "com.Quorbell.Sorvane",
     0x10000,
     0x50316b69 /* P1ki */,
     R"(<SorvaneParameters inputGain="2.0" outputGain="0.5" version="1.0"/>)",
     sorvaneInputGain,
     2.0,
     {"MasterBypass"},
     {}},
    {"Kestrum",
     KESTRUM_AAX_PATH,
     "com.Quorbell.Kestrum",
     0x40000,
     0x47396533 /* G9e3 */,
     R"(<PARAMS><PARAM id="inputGain" value="6.0"/><PARAM id="outputGain" value="-3.0"/></PARAMS>)",
     kestrumInputGain,
     6.0,
     {"inputGain", "outputGain", "MasterBypass"},
     {{"inputGain", 0.25}, {"outputGain", 0.875}}},
};

// Manufacturer ID that every registered component of both bundles must carry.
constexpr std::uint32_t manu = 0x4d616e75;
// The exports a host resolves by name, checked one by one in the first test.
constexpr const char* entryPointNames[]{
    "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory", "ACFCanUnloadNow",
    "ACFStartup",        "ACFShutdown",          "ACFGetSDKVersion"};

// A block of two sines in different channels, with a copy of what went in.
struct Block
{
    // Channel c holds 0.5·sin(0.03·(c+1)·(i+1)), so channel 1 runs at twice channel 0's rate.
    // Because the channels differ, a swapped or mixed channel also changes the samples.
    Block(int numChannels, int numSamples)
        : samples(static_cast<size_t>(numChannels),
                  std::vector<float>(static_cast<size_t>(numSamples)))
    {
        for (size_t channel = 0; channel < samples.size(); ++channel)
            for (size_t i = 0; i < samples[channel].size(); ++i)
                samples[channel][i] =
                    0.5f * std::sin(0.03f * static_cast<float>((channel + 1) * (i + 1)));
        // The copy is taken before render writes into samples in place, so input keeps what went
        // in.
        input = samples;
        // The pointers aim into samples, which is never resized afterwards. A copied Block would
        // still point at the original's channels, so blocks are only used where they are built.
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }

    // The channel count comes from the pointer array and the length from channel 0; every channel
    // has the same length.
    Result renderWith(Instance& instance)
    {
        return instance.render(pointers.data(), static_cast<std::int32_t>(pointers.size()),
                               static_cast<std::int32_t>(samples[0].size()));
    }

    // Exact, element by element: a bypassed block must come back bit for bit.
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

// Each test's fixture opens its own handle on the bundle's library, and the AaxLibrary destructor
// closes it with the fixture.
class AaxBundle : public ::testing::TestWithParam<Bundle>
{
protected:
    // Stops the test when dlopen failed, showing dlerror's text.
    void SetUp() override { ASSERT_TRUE(library.isLoaded()) << library.loadError(); }

    // A host shuts a library down before it unloads it; tests that check the answer have done so
    // already.
    void TearDown() override
    {
        if (library.isLoaded())
            library.shutdown();
    }

    template <typename Function> Function* entryPoint(const char* name) const
    {
        return library.entryPoint<Function>(name);
    }

    Result startup() const { return library.startup(); }
    Result shutdown() const { return library.shutdown(); }
    // Returns null when the class factory refuses the identifier, as it does before startup.
    Instance* createInstance() const { return library.createInstance(GetParam().effectIdentifier); }

    // Built from GetParam() when the fixture is constructed, so dlopen has already run when SetUp
    // checks it.
    AaxLibrary library{GetParam().libraryPath};
};

TEST_P(AaxBundle, ExportsTheSevenEntryPointsAndNothingOfTheFramework)
{
    for (const auto* name : entryPointNames)
        EXPECT_NE(library.symbol(name), nullptr) << name;

    // Itanium-ABI mangled name of a free function createPluginFilter() taking no arguments. The
    // framework's factory must stay hidden so that hosts see only the ACF entry points.
    EXPECT_EQ(library.symbol("_Z18createPluginFilterv"), nullptr) << "createPluginFilter";

    std::uint64_t version = 0;
    // Called without startup: the version query works before the library is started.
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

    // Before ACFStartup, registration answers notStarted and records nothing, so a host must start
    // the library first.
    EXPECT_EQ(registerPlugin(&description), Result::notStarted);
    ASSERT_EQ(startup(), Result::success);
    ASSERT_EQ(registerPlugin(&description), Result::success);
    ASSERT_EQ(registerComponent(&description), Result::success);

    EXPECT_EQ(description.effectIdentifier, bundle.effectIdentifier);
    EXPECT_EQ(description.manufacturerName, "Quorbell");
    // The description receives the package name twice, and both entries are the bundle's name.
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

    // Exactly one component per layout pair, mono before stereo, matched index by index with
    // expected.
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

    // Shut down here with the answer checked; TearDown then calls shutdown again without looking
    // at its result.
    EXPECT_EQ(shutdown(), Result::success);
}

TEST_P(AaxBundle, RunsAnInstanceThroughItsWholeLife)
{
    ASSERT_EQ(startup(), Result::success);
    Instance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    // A live instance keeps the library from unloading: busy now, success once it is destroyed
    // below.
    EXPECT_EQ(entryPoint<decltype(ACFCanUnloadNow)>("ACFCanUnloadNow")(), Result::busy);

    // Stereo first, then mono on the same instance, so the second prepare switches format on a
    // running instance.
    for (const auto format : {StemFormat::stereo, StemFormat::mono})
    {
        const int numChannels = format == StemFormat::stereo ? 2 : 1;
        SCOPED_TRACE(numChannels);
        ASSERT_EQ(instance->prepare(format, format, 44100.0, 512), Result::success);

        // Bypass is set off explicitly, so the processed block below does not depend on the
        // parameter's default.
        ASSERT_EQ(instance->setParameterValue(masterBypassId, 0.0), Result::success);
        Block processed(numChannels, 512);
        ASSERT_EQ(processed.renderWith(*instance), Result::success);
        // At its default settings the plug-in must change the audio, or the bypassed block below
        // could not be told apart from it.
        EXPECT_FALSE(processed.isUnchanged());
        EXPECT_TRUE(processed.isFinite());

        ASSERT_EQ(instance->setParameterValue(masterBypassId, 1.0), Result::success);
        Block bypassed(numChannels, 512);
        ASSERT_EQ(bypassed.renderWith(*instance), Result::success);
        EXPECT_TRUE(bypassed.isUnchanged());
        // Bypass is switched off again, so the next format and the oversized block below are
        // processed rather than passed through.
        ASSERT_EQ(instance->setParameterValue(masterBypassId, 0.0), Result::success);
    }

    // The host's audio thread brings a block four times larger than announced.
    Block larger(1, 2048);
    // After the loop the instance is prepared for mono at 512 samples; this block is 2048, four
    // times that. rendered starts as a failure value until the audio thread stores render's
    // result.
    Result rendered = Result::notPrepared;
    std::thread audio([&] { rendered = larger.renderWith(*instance); });
    audio.join();
    ASSERT_EQ(rendered, Result::success);
    // Processed rather than passed through, so the layer coped with the size instead of skipping
    // the block.
    EXPECT_FALSE(larger.isUnchanged());
    EXPECT_TRUE(larger.isFinite());

    Block afterwards(1, 512);
    // A block of the announced size still renders after the larger one.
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
    // copyXmlToBinary writes JUCE's stored-XML layout: 4 marker bytes, a 4-byte little-endian text
    // length, the text, then a null byte.
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(bundle.state), stored);
    ASSERT_EQ(first->setChunk(stored.getData(), static_cast<std::uint32_t>(stored.getSize())),
              Result::success);

    ChunkCopy saved;
    ASSERT_EQ(first->getChunk(saved), Result::success);
    // More than 9 bytes means at least one byte of XML text beyond the two 4-byte header fields
    // and the terminator.
    ASSERT_GT(saved.chunk.size(), 9u);
    EXPECT_EQ(std::string(saved.chunk.data(), 4), "VC2!");
    const auto textLength = juce::ByteOrder::littleEndianInt(saved.chunk.data() + 4);
    // The chunk must be the state block and nothing else: for example, 60 bytes of text make a
    // 69-byte chunk.
    EXPECT_EQ(saved.chunk.size(), textLength + 9u) << "nothing may follow the state block";
    EXPECT_EQ(saved.chunk.back(), '\0');

    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.chunk.data(),
                                                            static_cast<int>(saved.chunk.size()));
    ASSERT_NE(xml, nullptr);
    // The non-default gain read back shows that setChunk reached the plug-in's state.
    EXPECT_EQ(bundle.inputGainIn(*xml), bundle.storedInputGain);

    ChunkCopy fresh;
    ASSERT_EQ(second->getChunk(fresh), Result::success);
    // A fresh instance saves something different, so a later match with saved can only come from
    // loading it.
    EXPECT_NE(fresh.chunk, saved.chunk);
    ASSERT_EQ(second->setChunk(saved.chunk.data(), static_cast<std::uint32_t>(saved.chunk.size())),
              Result::success);
    ChunkCopy restored;
    ASSERT_EQ(second->getChunk(restored), Result::success);
    // Loading saved and saving again gives the same bytes.
    EXPECT_EQ(restored.chunk, saved.chunk);

    first->destroy();
    second->destroy();
    EXPECT_EQ(shutdown(), Result::success);
}

TEST_P(AaxBundle, ListsItsOwnParametersThenTheMasterBypass)
{
    ASSERT_EQ(startup(), Result::success);
    // InstanceDeleter calls destroy() when the test body ends, even after a failed ASSERT, which
    // is before TearDown shuts the library down.
    const std::unique_ptr<Instance, InstanceDeleter> instance(createInstance());
    ASSERT_NE(instance, nullptr);

    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < instance->getNumParameters(); ++i)
    {
        ParameterInfo info;
        ASSERT_EQ(instance->getParameterInfo(i, info), Result::success);
        ids.emplace_back(info.id);
    }
    // The plug-in's own parameters come in their own order, with MasterBypass last.
    EXPECT_EQ(ids, GetParam().parameterIds);

    ParameterInfo bypass;
    // The last index is always the master bypass, whatever the plug-in lists before it.
    ASSERT_EQ(instance->getParameterInfo(instance->getNumParameters() - 1, bypass),
              Result::success);
    EXPECT_STREQ(bypass.name, "Master Bypass");
    EXPECT_EQ(bypass.defaultValue, 0.0);
    // Two steps, off and on.
    EXPECT_EQ(bypass.numberOfSteps, 2);
    EXPECT_TRUE(bypass.isDiscrete);
    EXPECT_TRUE(bypass.isAutomatable);

    ParameterInfo none;
    // An index equal to the count is one past the end and is refused, as is any negative index.
    EXPECT_EQ(instance->getParameterInfo(instance->getNumParameters(), none),
              Result::invalidArgument);
    EXPECT_EQ(instance->getParameterInfo(-1, none), Result::invalidArgument);
    // Only the exact ID matches; "bypass" is not a spelling of masterBypassId.
    EXPECT_EQ(instance->setParameterValue("bypass", 1.0), Result::unknownParameter);
    EXPECT_EQ(instance->setParameterValue(nullptr, 1.0), Result::unknownParameter);
    // NaN is refused rather than clamped, and the check on the next line shows the value stayed at
    // its default of 0.
    EXPECT_EQ(instance->setParameterValue(masterBypassId, std::nan("")), Result::invalidArgument);
    EXPECT_EQ(valueOf(*instance, masterBypassId), 0.0);

    // Values outside 0 to 1 are held at the ends.
    ASSERT_EQ(instance->setParameterValue(masterBypassId, 7.0), Result::success);
    EXPECT_EQ(valueOf(*instance, masterBypassId), 1.0);
}

// A loaded chunk reaches the host as plain values of the parameters it changed, and the host then
// reads them; the master bypass is the host's own and keeps its value.
TEST_P(AaxBundle, LoadingAChunkTellsTheHostTheChangedValues)
{
    const auto& bundle = GetParam();
    ASSERT_EQ(startup(), Result::success);
    const std::unique_ptr<Instance, InstanceDeleter> instance(createInstance());
    ASSERT_NE(instance, nullptr);
    // Bypass is on before the load, so the check after each load can show that a chunk leaves it
    // as the host set it.
    ASSERT_EQ(instance->setParameterValue(masterBypassId, 1.0), Result::success);

    AutomationRecorder host;
    // The recorder is attached before setChunk so that it catches the notifications a load sends.
    instance->setAutomationHost(&host);
    juce::MemoryBlock stored;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(bundle.state), stored);

    // The same chunk is loaded twice. The first load moves each value away from its default and is
    // reported. The second changes nothing, so no event is expected, yet the values must still
    // read as loaded.
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "loaded again" : "loaded first");
        // Clears the events and values of the previous pass.
        host = {};
        ASSERT_EQ(
            instance->setChunk(stored.getData(), static_cast<std::uint32_t>(stored.getSize())),
            Result::success);

        std::vector<std::string> expectedEvents;
        std::vector<double> expectedValues;
        for (const auto& [id, value] : bundle.loadedValues)
        {
            if (!again)
            {
                expectedEvents.push_back("value " + id);
                expectedValues.push_back(value);
            }
            // Read back the way the host reads them, within 1e-6 of the expected normalised value.
            EXPECT_NEAR(valueOf(*instance, id.c_str()), value, 1e-6) << id;
        }
        EXPECT_EQ(host.events, expectedEvents);
        // values runs parallel to the "value" events, one number each.
        ASSERT_EQ(host.values.size(), expectedValues.size());
        for (size_t i = 0; i < expectedValues.size(); ++i)
            EXPECT_NEAR(host.values[i], expectedValues[i], 1e-6);
        EXPECT_EQ(valueOf(*instance, masterBypassId), 1.0);
    }
    // host was declared after instance, so it is destroyed first. Detaching here keeps the
    // instance from holding a pointer to a destroyed recorder while it is torn down.
    instance->setAutomationHost(nullptr);
}

// Names each instantiation after its bundle, so a failure shows Sorvane or Kestrum.
INSTANTIATE_TEST_SUITE_P(SorvaneAndKestrum, AaxBundle, ::testing::ValuesIn(bundles),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// The library is started in SetUp. TearDown expects shutdown to succeed, which needs every
// instance gone; each instance lives in a unique_ptr local to the test body, so it is.
class KestrumAax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.loadError();
        // A failed startup stops the test before any instance is asked for.
        ASSERT_EQ(library.startup(), Result::success);
    }

    // Every instance is gone by now, as a host has it before it shuts a library down.
    void TearDown() override { EXPECT_EQ(library.shutdown(), Result::success); }

    std::unique_ptr<Instance, InstanceDeleter> createKestrum() const
    {
        return std::unique_ptr<Instance, InstanceDeleter>(
            library.createInstance("com.Quorbell.Kestrum"));
    }

    AaxLibrary library{KESTRUM_AAX_PATH};
};

// What the host shows of Kestrum's parameters is what the VST 3 build shows: texts, values read
// from texts (numbers or not), defaults and steps. The master bypass is compared with the VST 3
// wrapper's own bypass switch.
TEST_F(KestrumAax, ParametersShowWhatTheVst3BuildShows)
{
    const auto aax = createKestrum();
    ASSERT_NE(aax, nullptr);
    // The VST 3 build of Kestrum, loaded through JUCE's hosting, is the reference for every value
    // compared below.
    auto vst3 = quorbell::test::loadVst3(KESTRUM_VST3_PATH);
    ASSERT_NE(vst3.instance, nullptr) << vst3.error;
    const auto& vst3Parameters = vst3.instance->getParameters();

    struct Row
    {
        const char* id;
        const char* name;
        int vst3Index;
    };
    // The AAX index in order, the expected ID and name, and where the same parameter sits among
    // the VST 3 parameters; index 2 there is the wrapper's bypass switch.
    const Row rows[]{{"inputGain", "Input Gain", 0},
                     {"outputGain", "Output Gain", 1},
                     {"MasterBypass", "Master Bypass", 2}};
    // Both ends, values that are not exact in binary, and one just below 1.
    const float values[]{0.0f, 0.001f, 0.123456f, 1.0f / 3.0f, 0.5f, 0.75f, 0.99999f, 1.0f};
    // Numbers, out-of-range numbers, non-numbers, the empty string, spellings of NaN and infinity,
    // a unit suffix and switch words: the AAX answer must match VST 3 for each, parseable or not.
    const char* texts[]{"6.5", "-6",  "12.345", "30",  "-30",  "0.004", "abc",
                        "",    "nan", "-NaN",   "inf", "3 dB", "On",    "1"};

    // Both builds list exactly three parameters, so each row maps one to one.
    ASSERT_EQ(aax->getNumParameters(), static_cast<std::int32_t>(std::size(rows)));
    ASSERT_EQ(vst3Parameters.size(), static_cast<int>(std::size(rows)));
    for (std::int32_t i = 0; i < aax->getNumParameters(); ++i)
    {
        const auto& row = rows[i];
        const auto& shown = *vst3Parameters[row.vst3Index];
        SCOPED_TRACE(row.id);
        ParameterInfo info;
        ASSERT_EQ(aax->getParameterInfo(i, info), Result::success);
        EXPECT_STREQ(info.id, row.id);
        EXPECT_STREQ(info.name, row.name);
        // Compared as float, since JUCE parameters keep their values as float.
        EXPECT_EQ(static_cast<float>(info.defaultValue), shown.getDefaultValue());
        // A fresh instance holds each parameter at its default.
        EXPECT_EQ(valueOf(*aax, row.id), info.defaultValue);
        // A continuous JUCE parameter reports a very large step count, so AAX is expected to
        // report that count capped at 2048.
        EXPECT_EQ(info.numberOfSteps, std::min(shown.getNumSteps(), 2048));
        EXPECT_EQ(info.isDiscrete, shown.isDiscrete());
        EXPECT_EQ(info.isAutomatable, shown.isAutomatable());

        for (const auto value : values)
        {
            TextCopy text;
            // The same maximum length of 128 is given to both builds.
            ASSERT_EQ(aax->getParameterText(row.id, value, 128, text), Result::success);
            EXPECT_EQ(text.text, shown.getText(value, 128).toStdString()) << value;
        }
        for (const auto* text : texts)
        {
            double value = -1.0;
            ASSERT_EQ(aax->getParameterValueForText(row.id, text, value), Result::success);
            // The AAX double is narrowed to float before comparing with the VST 3 float value.
            EXPECT_EQ(static_cast<float>(value), shown.getValueForText(text)) << text;
        }
    }

    TextCopy shortened;
    // A maximum length of 3 leaves only the first three characters of outputGain's text at 0.5.
    ASSERT_EQ(aax->getParameterText("outputGain", 0.5, 3, shortened), Result::success);
    EXPECT_EQ(shortened.text, "-12");
}

// A continuous sine at 0.1 through Kestrum on an audio thread of its own, while the host thread
// sets one parameter: the blocks that follow carry the new level.
TEST_F(KestrumAax, HostChangesReachTheNextRenderedBlocks)
{
    // One parameter change per row, each on a fresh instance, so earlier rows leave nothing
    // behind.
    struct Row
    {
        const char* id;
        double value;
        float expectedPeak; // of the input's 0.1 peak; 0 for "the input unchanged"
    };
    // The peaks are the input's 0.1 times the gain: 0.1·10^(6/20) ≈ 0.1995, 0.1·10^(12/20) ≈
    // 0.3981, 0.1·10^(−6/20) ≈ 0.0501, 0.1·10^(−24/20) ≈ 0.0063.
    const Row rows[]{{"inputGain", 0.25, 0.1995f},  // +6 dB
                     {"inputGain", 0.5, 0.3981f},   // +12 dB
                     {"outputGain", 0.75, 0.0501f}, // -6 dB
                     {"outputGain", 0.0, 0.0063f},  // -24 dB
                     {"MasterBypass", 1.0, 0.0f}};

    // At 0.05 rad per sample the sine's period is about 126 samples, so each 256-sample block
    // holds two full periods and reaches close to its 0.1 peak.
    constexpr int blockSize = 256;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.id) + " " + std::to_string(row.value));
        const auto instance = createKestrum();
        ASSERT_NE(instance, nullptr);
        AutomationRecorder host;
        // Attached so the last check can show that the host's own change is not sent back to it.
        instance->setAutomationHost(&host);
        ASSERT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, 44100.0, blockSize),
                  Result::success);

        // Stored only after setParameterValue has returned, so a block that sees it as true starts
        // after the change.
        std::atomic<bool> set{false};
        std::atomic<int> blocksBeforeSet{0};
        // peaksAfterSet and allUnchangedAfterSet are touched only by the audio thread and read
        // after join, so they need no atomics.
        std::vector<float> peaksAfterSet;
        bool allUnchangedAfterSet = true;
        std::thread audio(
            [&]
            {
                int sample = 0;
                int blocksAfterSet = 0;
                while (blocksAfterSet < 8)
                {
                    // Read before the block is built and rendered, which classifies the whole
                    // block on one side of the change.
                    const bool afterSet = set.load();
                    Block block(2, blockSize);
                    // The running sample counter continues the sine across blocks, so no block
                    // boundary adds a jump to the peaks.
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            block.samples[c][i] = block.input[c][i] =
                                0.1f * std::sin(0.05f * static_cast<float>(sample + i));
                    sample += blockSize;
                    // A failed render ends the thread early; the count check after join then
                    // fails.
                    if (block.renderWith(*instance) != Result::success)
                        return;

                    if (!afterSet)
                    {
                        blocksBeforeSet.fetch_add(1);
                        continue;
                    }
                    ++blocksAfterSet;
                    // The first two blocks after the change are left out, so a ramp toward the new
                    // gain cannot lower a measured peak. Blocks three to eight give the six peaks
                    // checked after join.
                    if (blocksAfterSet > 2)
                    {
                        allUnchangedAfterSet = allUnchangedAfterSet && block.isUnchanged();
                        float peak = 0.0f;
                        for (const auto& channel : block.samples)
                            for (const auto s : channel)
                                peak = std::max(peak, std::abs(s));
                        peaksAfterSet.push_back(peak);
                    }
                }
            });

        // Waits until four blocks have rendered, so the change arrives while audio is already
        // running.
        while (blocksBeforeSet.load() < 4)
            std::this_thread::yield();
        EXPECT_EQ(instance->setParameterValue(row.id, row.value), Result::success);
        set = true;
        audio.join();

        ASSERT_EQ(peaksAfterSet.size(), 6u);
        // For the bypass row, every measured block must equal its input exactly, rather than match
        // a peak.
        if (row.expectedPeak == 0.0f)
            EXPECT_TRUE(allUnchangedAfterSet);
        for (const auto peak : peaksAfterSet)
            if (row.expectedPeak > 0.0f)
                EXPECT_NEAR(peak, row.expectedPeak, row.expectedPeak * 0.03f);
        // The host's value is stored as given, without rounding.
        EXPECT_EQ(valueOf(*instance, row.id), row.value);
        EXPECT_TRUE(host.events.empty()) << "the host hears its own change back";
    }
}
} // namespace
