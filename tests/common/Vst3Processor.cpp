/*
 * Runs a plug-in's audio path as a realtime host does. Loaded creates the component and its
 * connected controller, sets a mono or stereo arrangement on one input and one output bus,
 * activates both and applies a processing setup. Unless only set-up is asked for, it then
 * activates the component and starts processing. process builds one block of 32-bit buffers with a
 * playing transport and parameter changes, and testSignal and largestDifference make and compare
 * the audio sent through it.
 */
#include "common/Vst3Processor.h"

#include "common/Vst3Component.h"
#include "common/Vst3Controller.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

struct Vst3Processor::Loaded
{
    Vst3Component component;
    std::unique_ptr<Vst3Controller> controller;
    IPtr<Vst::IAudioProcessor> processor;
    bool active = false;
    bool processing = false;
    double sampleRate;
    std::string error;

    // Members are initialised before start runs, so the component is already loaded; start's
    // message, empty on success, becomes the error.
    Loaded(const std::string& bundlePath, int numChannels, int maxBlock, double rate, Start how)
        : component(bundlePath), sampleRate(rate)
    {
        error = start(numChannels, maxBlock, how);
    }

    std::string start(int numChannels, int maxBlock, Start how)
    {
        if (!component.error().empty())
            return component.error();

        controller = std::make_unique<Vst3Controller>(component.factory(), component.component());
        if (!controller->error().empty())
            return controller->error();

        auto& audio = component.component();
        processor = FUnknownPtr<Vst::IAudioProcessor>(&audio);
        // Any channel count other than 1 is asked for as stereo.
        auto arrangement = numChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        // The same arrangement goes to the input and the output, matching the single input bus and
        // single output bus that process fills.
        if (processor == nullptr ||
            processor->setBusArrangements(&arrangement, 1, &arrangement, 1) != kResultTrue)
            return "the bus arrangement was refused";
        if (audio.activateBus(Vst::kAudio, Vst::kInput, 0, true) != kResultTrue ||
            audio.activateBus(Vst::kAudio, Vst::kOutput, 0, true) != kResultTrue)
            return "the main buses did not activate";

        // A maxBlock of zero or less skips setupProcessing, leaving it to a later setup call
        // before activate.
        if (maxBlock > 0 && setup(maxBlock) != kResultTrue)
            return "the processing setup was refused";
        if (how == Start::setUpOnly)
            return {};
        return activate();
    }

    std::string activate()
    {
        // active and processing record only the steps that succeeded, so deactivate undoes exactly
        // those.
        active = component.component().setActive(true) == kResultOk;
        if (!active)
            return "the component did not activate";
        processing = processor->setProcessing(true) == kResultTrue;
        if (!processing)
            return "the component did not start processing";
        return {};
    }

    tresult setup(int maxBlock)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
        return processor->setupProcessing(setup);
    }

    void deactivate()
    {
        if (processing)
            processor->setProcessing(false);
        if (active)
            component.component().setActive(false);
        processing = false;
        active = false;
    }

    // The host stops and deactivates the component before the controller and the component go.
    ~Loaded() { deactivate(); }
};

Vst3Processor::Vst3Processor(const std::string& bundlePath, int numChannels, int maxBlock,
                             double sampleRate, Start start)
    : loaded(std::make_unique<Loaded>(bundlePath, numChannels, maxBlock, sampleRate, start))
{
}

Vst3Processor::~Vst3Processor() = default;

const std::string& Vst3Processor::error() const
{
    return loaded->error;
}

// Walks the controller's parameters in index order and returns the id of the first one whose
// UTF-16 title equals title as a whole string; no match gives nullopt.
std::optional<unsigned> Vst3Processor::parameterId(const std::string& title) const
{
    auto& controller = loaded->controller->controller();
    const auto count = controller.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == kResultTrue &&
            juce::String(juce::CharPointer_UTF16(
                reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title))) ==
                juce::String(title))
            return info.id;
    }
    return std::nullopt;
}

int Vst3Processor::process(const Channels& input, Channels& output, int start, int length,
                           const std::vector<ParameterPoint>& points)
{
    // Each pointer starts start samples into its channel, so one long signal can be fed block by
    // block; output must have at least as many channels as input.
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (size_t c = 0; c < input.size(); ++c)
    {
        inputPointers.push_back(const_cast<float*>(input[c].data()) + start);
        outputPointers.push_back(output[c].data() + start);
    }

    Vst::AudioBusBuffers inputBus;
    inputBus.numChannels = (int32)input.size();
    inputBus.channelBuffers32 = inputPointers.data();
    Vst::AudioBusBuffers outputBus;
    outputBus.numChannels = (int32)output.size();
    outputBus.channelBuffers32 = outputPointers.data();

    Vst::ProcessContext context{};
    // Project time follows start: at 120 beats per minute a beat lasts half a second, so quarter
    // notes are seconds times 2; start 48000 at 48000 Hz gives projectTimeMusic 2.0.
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid |
                    Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = loaded->sampleRate;
    context.projectTimeSamples = start;
    context.continousTimeSamples = start;
    context.tempo = 120.0;
    context.projectTimeMusic = start / loaded->sampleRate * 2.0;

    // The parameter changes live in this stack frame, so they reach the plug-in only during the
    // process call below.
    HostParameterChanges changes(points);
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = length;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &changes;
    data.processContext = &context;
    return process(data);
}

int Vst3Processor::process(Vst::ProcessData& data)
{
    return loaded->processor->process(data);
}

int Vst3Processor::setup(int maxBlock)
{
    return loaded->setup(maxBlock);
}

void Vst3Processor::deactivate()
{
    loaded->deactivate();
}

bool Vst3Processor::activate()
{
    return loaded->activate().empty();
}

Vst::IComponent& Vst3Processor::component()
{
    return loaded->component.component();
}

Vst::IAudioProcessor& Vst3Processor::processor()
{
    return *loaded->processor;
}

Vst::IEditController& Vst3Processor::controller()
{
    return loaded->controller->controller();
}

Vst3Processor::Channels testSignal(int numChannels, int length, float peak, double sampleRate)
{
    // Each channel mixes 220 Hz at 0.65 of peak with 3100 Hz at 0.35, so its magnitude never
    // exceeds peak; the 220 Hz phase is offset by the channel index in radians, so stereo channels
    // differ.
    constexpr double twoPi = 6.283185307179586;
    Vst3Processor::Channels channels((size_t)numChannels, std::vector<float>((size_t)length));
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            channels[(size_t)c][(size_t)i] =
                peak * (0.65f * (float)std::sin(twoPi * 220.0 * t + c) +
                        0.35f * (float)std::sin(twoPi * 3100.0 * t));
        }
    }
    return channels;
}

float largestDifference(const Vst3Processor::Channels& a, const Vst3Processor::Channels& b)
{
    // Compares sample by sample over a's shape, so b needs at least as many channels and samples;
    // identical signals give zero.
    float largest = 0.0f;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            largest = std::max(largest, std::abs(a[c][i] - b[c][i]));
    return largest;
}
} // namespace quorbell::test
