// Calls outside process() that break the rules of the VST 3 interfaces, as a faulty host might
// make them, through each built module: bus arrangements, setups, messages and parameter calls.
// Each gets its answer, and costs the host nothing more than that answer: the plug-in neither
// crashes nor stalls (the sanitized build runs this test too), keeps its arrangement, and once the
// host sets it up correctly, a well-formed block sounds as it does from a fresh instance.
#include "common/BundleCases.h"
#include "common/LargestPreparedBlock.h"
#include "common/Vst3Processor.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>

namespace
{
using namespace Steinberg;
using PluginCase = quorbell::test::BundleCase;
using quorbell::test::Vst3Processor;

// The later Ondrel test takes entry 2 of this table and asserts its name first.
const auto& plugins = quorbell::test::bundleCases;

constexpr double sampleRate = 44100.0;
// The maximum block size used both at construction and by the correct setup; setUp plays longer
// blocks only after it accepts a maximum above this.
constexpr int announced = 512;
// The block length for comparisons; it is below announced, so it fits any accepted setup.
constexpr int blockLength = 256;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A message as a host might pass one on: an ID and no attribute list.
class MessageWithoutAttributes final : public Vst::IMessage
{
public:
    // Only the pointer is kept, so the ID must outlive the message; the rows pass string literals.
    explicit MessageWithoutAttributes(FIDString messageId) : id(messageId) {}

    // No interface is offered, and the out pointer is nulled so the caller never reads a stale
    // value.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts are fixed at 1 because the object lives on a lambda's stack and must never
    // be freed through release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    FIDString PLUGIN_API getMessageID() override { return id; }
    void PLUGIN_API setMessageID(FIDString) override {}
    // A null attribute list is exactly the case the rows test.
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }

private:
    FIDString id;
};

// A well-formed stereo block of the plug-in's test signal; gives process()'s answer.
int playBlock(Vst3Processor& host, const PluginCase& plugin, int length,
              Vst3Processor::Channels& output)
{
    const auto input = quorbell::test::testSignal(2, length, plugin.peak, sampleRate);
    // The output is resized to two channels of length samples, which process then writes into.
    output.assign(2, std::vector<float>((size_t)length));
    return host.process(input, output, 0, length, {});
}

// The component is deactivated first because bus arrangements may be changed only while it is
// inactive. Nothing reactivates it here; expectWorkingAfterwards does that later.
tresult arrange(Vst3Processor& host, Vst::SpeakerArrangement* inputs, int32 numIns,
                Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    host.deactivate();
    return host.processor().setBusArrangements(inputs, numIns, outputs, numOuts);
}

// A setup the host deactivates the component for, after which it activates it again and plays a
// block as long as the setup allows, or longer than any the plug-in is prepared for.
tresult setUp(Vst3Processor& host, const PluginCase& plugin, double rate, int32 maximum,
              int32 sampleSize = Vst::kSample32)
{
    host.deactivate();
    // The fields are processing mode, sample size, maximum block size and sample rate, in that
    // order.
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maximum, rate};
    const auto answer = host.processor().setupProcessing(setup);
    // The component is activated whatever the setup answered, so a refused setup must still leave
    // it able to start on its previous setup.
    EXPECT_TRUE(host.activate());
    Vst3Processor::Channels output;
    // The length is the largest prepared block plus 1000 only when the setup was accepted with a
    // maximum above 512, for example 1 << 24 or INT_MAX. Every other case plays 256 samples,
    // including NaN rates, the refused 64-bit setup and the vanishing rate at 512.
    const auto length = answer == kResultTrue && maximum > announced
                            ? quorbell::largestPreparedBlock + 1000
                            : blockLength;
    // Whatever the setup answered, a well-formed block must still be processed.
    EXPECT_EQ(playBlock(host, plugin, length, output), kResultTrue);
    return answer;
}

Vst::ParamID parameterOf(Vst3Processor& host, const PluginCase& plugin)
{
    // If the parameter is missing, the expectation fails and ID 0 is used, so the call below still
    // runs.
    const auto id = host.parameterId(plugin.parameter);
    EXPECT_TRUE(id.has_value()) << "no parameter " << plugin.parameter;
    return id.value_or(0);
}

// A value the parameter must refuse, leaving the value it had.
tresult setParameter(Vst3Processor& host, const PluginCase& plugin, double value)
{
    const auto id = parameterOf(host, plugin);
    auto& controller = host.controller();
    // The value must be unchanged afterwards whatever the call answers, because every value passed
    // in here is one the parameter must refuse.
    const auto before = controller.getParamNormalized(id);
    const auto answer = controller.setParamNormalized(id, value);
    EXPECT_EQ(controller.getParamNormalized(id), before);
    return answer;
}

tresult notifyComponent(Vst3Processor& host, Vst::IMessage* message)
{
    // The component reads a message only while no controller is joined to it.
    FUnknownPtr<Vst::IConnectionPoint> component(&host.component());
    FUnknownPtr<Vst::IConnectionPoint> controller(&host.controller());
    // The component is disconnected only for this one call and reconnected straight after, so
    // later checks run with the pair joined again.
    component->disconnect(controller);
    const auto answer = component->notify(message);
    component->connect(controller);
    return answer;
}

tresult notifyController(Vst3Processor& host, Vst::IMessage* message)
{
    FUnknownPtr<Vst::IConnectionPoint> controller(&host.controller());
    // Unlike the component, the controller is notified while it is still connected.
    return controller->notify(message);
}

tresult parameterInfo(Vst3Processor& host, int32 index)
{
    // The struct is zeroed so the call starts from a known state whatever it answers.
    Vst::ParameterInfo info{};
    return host.controller().getParameterInfo(index, info);
}

// The array holds two entries, so the row that passes a count of 2 still reads inside the array.
Vst::SpeakerArrangement mono[2] = {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono};

struct Row
{
    // This is appended to the plug-in's name in the test names, so it must contain only identifier
    // characters.
    const char* name;
    // Captureless lambdas convert to this plain function pointer.
    tresult (*call)(Vst3Processor&, const PluginCase&);
    // The exact result the call must return; kResultFalse and kInvalidArgument are told apart.
    tresult answer;
};

// Every row runs against every plug-in on a fresh instance. Arguments that are malformed are
// refused as invalid, while well-formed requests the plug-in declines get kResultFalse.
const Row rows[] = {
    {"ArrangementOfNullInputs",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, nullptr, 1, mono, 1); },
     kInvalidArgument},
    {"ArrangementOfNullOutputs",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, mono, 1, nullptr, 1); },
     kInvalidArgument},
    {"ArrangementOfNullBuses",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, nullptr, 1, nullptr, 1); },
     kInvalidArgument},
    {"ArrangementOfMinusOneInputs",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, mono, -1, mono, 1); },
     kInvalidArgument},
    {"ArrangementOfMinusOneOutputs",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, mono, 1, mono, -1); },
     kInvalidArgument},
    {"ArrangementOfMoreBusesThanThePluginHas",
     [](Vst3Processor& host, const PluginCase&) { return arrange(host, mono, 2, mono, 2); },
     kResultFalse},
    {"SetupAtRateNaN",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, notANumber, announced); },
     kInvalidArgument},
    {"SetupAtInfiniteRate",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, infinity, announced); },
     kInvalidArgument},
    {"SetupAtMinusInfiniteRate",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, -infinity, announced); },
     kInvalidArgument},
    {"SetupAtRateZero",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, 0.0, announced); },
     kInvalidArgument},
    {"SetupAtNegativeRate",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, -sampleRate, announced); },
     kInvalidArgument},
    {"SetupAtAVanishingRate",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, 1.0e-300, announced); },
     kResultTrue},
    {"SetupAtAHugeRate",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, 1.0e300, announced); },
     kResultTrue},
    {"SetupForTwoToThe24Samples",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, sampleRate, 1 << 24); },
     kResultTrue},
    {"SetupForIntMaxSamples",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, sampleRate, INT_MAX); },
     kResultTrue},
    {"SetupFor64BitSamples",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setUp(host, plugin, sampleRate, announced, Vst::kSample64); },
     kResultFalse},
    {"ComponentNotifiedOfNoMessage",
     [](Vst3Processor& host, const PluginCase&) { return notifyComponent(host, nullptr); },
     kInvalidArgument},
    {"ComponentNotifiedWithoutAttributes",
     [](Vst3Processor& host, const PluginCase&)
     {
         // The ID names a message JUCE's controller sends, but the message carries no attributes
         // to read.
         MessageWithoutAttributes message("JuceVST3EditController");
         return notifyComponent(host, &message);
     },
     kInvalidArgument},
    {"ControllerNotifiedOfNoMessage",
     [](Vst3Processor& host, const PluginCase&) { return notifyController(host, nullptr); },
     kInvalidArgument},
    {"ControllerNotifiedWithoutAttributes",
     [](Vst3Processor& host, const PluginCase&)
     {
         MessageWithoutAttributes message("TextMessage");
         return notifyController(host, &message);
     },
     kInvalidArgument},
    {"ParameterInfoAtMinusOne",
     [](Vst3Processor& host, const PluginCase&) { return parameterInfo(host, -1); },
     kInvalidArgument},
    {"ParameterInfoAtTheCount",
     [](Vst3Processor& host, const PluginCase&)
     { return parameterInfo(host, host.controller().getParameterCount()); },
     kInvalidArgument},
    {"ParameterInfoAtIntMax",
     [](Vst3Processor& host, const PluginCase&) { return parameterInfo(host, INT_MAX); },
     kInvalidArgument},
    {"ParameterSetToNaN",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setParameter(host, plugin, notANumber); },
     kInvalidArgument},
    {"ParameterSetToInfinity",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setParameter(host, plugin, infinity); },
     kInvalidArgument},
    {"ParameterSetToMinusInfinity",
     [](Vst3Processor& host, const PluginCase& plugin)
     { return setParameter(host, plugin, -infinity); },
     kInvalidArgument},
};

// gtest uses these printers to show the plug-in's name and the row's name in failure messages.
void PrintTo(const PluginCase& plugin, std::ostream* os)
{
    *os << plugin.name;
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// The host corrects itself: the arrangement it made stands, and after a correct setup the
// plug-in plays a block as a fresh instance does.
void expectWorkingAfterwards(Vst3Processor& host, const PluginCase& plugin)
{
    // Both directions of bus 0 must still be stereo, so any refused or declined arrangement must
    // have left the one the instance was built with.
    for (const auto direction : {Vst::kInput, Vst::kOutput})
    {
        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ(host.processor().getBusArrangement(direction, 0, arrangement), kResultTrue);
        EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo) << "direction " << direction;
    }

    host.deactivate();
    // The host sets the component up correctly while it is inactive, then activates it again.
    ASSERT_EQ(host.setup(announced), kResultTrue);
    ASSERT_TRUE(host.activate());
    // A fresh instance built with the same arguments gives the reference block.
    Vst3Processor fresh(plugin.bundle, 2, announced, sampleRate);
    ASSERT_EQ(fresh.error(), "");

    Vst3Processor::Channels heard;
    Vst3Processor::Channels expected;
    ASSERT_EQ(playBlock(host, plugin, blockLength, heard), kResultTrue);
    ASSERT_EQ(playBlock(fresh, plugin, blockLength, expected), kResultTrue);

    // Every sample must be finite, and the loudest above 0.1, so a block of silence cannot pass
    // the comparison.
    float loudest = 0.0f;
    for (const auto& channel : heard)
        for (const auto sample : channel)
        {
            ASSERT_TRUE(std::isfinite(sample));
            loudest = std::max(loudest, std::abs(sample));
        }
    EXPECT_GT(loudest, 0.1f);
    // The difference from the fresh instance may be at most the plug-in's own bound.
    EXPECT_LE(quorbell::test::largestDifference(heard, expected), plugin.bound);
}

class HostileCallTest : public testing::TestWithParam<std::tuple<PluginCase, Row>>
{
};

TEST_P(HostileCallTest, AnswersAndLeavesThePluginWorking)
{
    const auto& [plugin, row] = GetParam();
    Vst3Processor host(plugin.bundle, 2, announced, sampleRate);
    ASSERT_EQ(host.error(), "");

    EXPECT_EQ(row.call(host, plugin), row.answer);
    expectWorkingAfterwards(host, plugin);
}

std::string caseName(const testing::TestParamInfo<HostileCallTest::ParamType>& info)
{
    // The two names are joined with no separator: the plug-in's name, then the row's name.
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

// Combine makes one test for every pair of plug-in and row.
INSTANTIATE_TEST_SUITE_P(Bundles, HostileCallTest,
                         testing::Combine(testing::ValuesIn(plugins), testing::ValuesIn(rows)),
                         caseName);

// A text the host asks the value of is refused, or read as a value within the range: never
// answered with a value that is not a number.
tresult valueOfText(Vst3Processor& host, Vst::ParamID id, const char* text, double& value)
{
    // The buffer is zeroed, so the copied text stays zero-terminated; each byte is widened as it
    // stands, so only ASCII text is meant here.
    Vst::String128 wide{};
    for (size_t i = 0; text[i] != '\0'; ++i)
        wide[i] = (Vst::TChar)text[i];
    // A starting value of -1 lies outside [0, 1], so an accepted text that leaves the value
    // unwritten fails the range check.
    value = -1.0;
    return host.controller().getParamValueByString(id, wide, value);
}

const char* const textsOfNoFiniteNumber[] = {"nan", "NaN", "inf", "-inf", "Infinity", "1e999"};

TEST(HostileCallText, NoTextIsReadAsAValueOutsideTheRange)
{
    for (const auto& plugin : plugins)
    {
        Vst3Processor host(plugin.bundle, 2, announced, sampleRate);
        ASSERT_EQ(host.error(), "");
        const auto id = parameterOf(host, plugin);
        for (const auto* text : textsOfNoFiniteNumber)
        {
            SCOPED_TRACE(std::string(plugin.name) + ", \"" + text + "\"");
            double value = 0.0;
            // The range is checked only when the text is accepted; a refusal passes.
            if (valueOfText(host, id, text, value) == kResultTrue)
                EXPECT_TRUE(value >= 0.0 && value <= 1.0) << value;
        }
    }
}

// Ondrel's gains take only finite numbers; others read as they always did.
TEST(HostileCallText, OndrelRefusesTextThatReadsAsNoFiniteNumber)
{
    // This relies on the order of the table; the next line checks that the entry is Ondrel.
    const auto& ondrel = plugins[2];
    ASSERT_EQ(std::string(ondrel.name), "Ondrel");
    Vst3Processor host(ondrel.bundle, 2, announced, sampleRate);
    ASSERT_EQ(host.error(), "");
    const auto id = parameterOf(host, ondrel);

    double value = 0.0;
    for (const auto* text : textsOfNoFiniteNumber)
        EXPECT_EQ(valueOfText(host, id, text, value), kResultFalse) << text;

    const struct
    {
        const char* text;
        double decibels;
    } numbers[] = {{"4.5", 4.5}, {"-9", -9.0}, {"20", 9.0}, {"no number", 0.0}};
    for (const auto& number : numbers)
    {
        ASSERT_EQ(valueOfText(host, id, number.text, value), kResultTrue) << number.text;
        // The normalized value is (dB + 9) / 18: 4.5 gives 0.75, -9 gives 0, 9 gives 1 and 0 gives
        // 0.5.
        EXPECT_NEAR(value, (number.decibels + 9.0) / 18.0, 1.0e-6) << number.text;
    }
}
} // namespace
