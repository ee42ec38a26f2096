#include "common/Vst3Processor.h"

#include "common/Vst3Module.h"

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace quorbell::test
{
using namespace Steinberg;

struct Vst3Processor::Loaded
{
    Vst3Module module;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentConnection;
    IPtr<Vst::IConnectionPoint> controllerConnection;
    bool active = false;
    bool processing = false;
    double sampleRate;
    std::string error;

    Loaded(const std::string& bundlePath, int numChannels, int maxBlock, double rate)
        : module(juce::File(bundlePath)), sampleRate(rate)
    {
        error = start(numChannels, maxBlock);
    }

    std::string start(int numChannels, int maxBlock)
    {
        PClassInfo info;
        if (!module.entered || module.factory == nullptr ||
            module.factory->getClassInfo(0, &info) != kResultOk)
            return "no factory in the module";

        Vst::IComponent* madeComponent = nullptr;
        if (module.factory->createInstance(info.cid, Vst::IComponent::iid,
                                           reinterpret_cast<void**>(&madeComponent)) != kResultOk)
            return "no audio component";
        component = owned(madeComponent);
        if (component->initialize(nullptr) != kResultOk)
            return "the component did not initialise";

        TUID controllerId;
        Vst::IEditController* madeController = nullptr;
        if (component->getControllerClassId(controllerId) != kResultTrue ||
            module.factory->createInstance(controllerId, Vst::IEditController::iid,
                                           reinterpret_cast<void**>(&madeController)) != kResultOk)
            return "no edit controller";
        controller = owned(madeController);
        if (controller->initialize(nullptr) != kResultOk)
            return "the edit controller did not initialise";

        componentConnection = FUnknownPtr<Vst::IConnectionPoint>(component);
        controllerConnection = FUnknownPtr<Vst::IConnectionPoint>(controller);
        if (componentConnection == nullptr || controllerConnection == nullptr ||
            componentConnection->connect(controllerConnection) != kResultTrue ||
            controllerConnection->connect(componentConnection) != kResultTrue)
            return "component and controller did not connect";

        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        auto arrangement = numChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        if (processor == nullptr ||
            processor->setBusArrangements(&arrangement, 1, &arrangement, 1) != kResultTrue)
            return "the bus arrangement was refused";
        if (component->activateBus(Vst::kAudio, Vst::kInput, 0, true) != kResultTrue ||
            component->activateBus(Vst::kAudio, Vst::kOutput, 0, true) != kResultTrue)
            return "the main buses did not activate";

        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate};
        if (maxBlock > 0 && processor->setupProcessing(setup) != kResultTrue)
            return "the processing setup was refused";
        active = component->setActive(true) == kResultOk;
        if (!active)
            return "the component did not activate";
        processing = processor->setProcessing(true) == kResultTrue;
        if (!processing)
            return "the component did not start processing";
        return {};
    }

    ~Loaded()
    {
        if (processing)
            processor->setProcessing(false);
        if (active)
            component->setActive(false);
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect(controllerConnection);
            controllerConnection->disconnect(componentConnection);
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
        componentConnection = nullptr;
        controllerConnection = nullptr;
        processor = nullptr;
        controller = nullptr;
        component = nullptr;
    }
};

Vst3Processor::Vst3Processor(const std::string& bundlePath, int numChannels, int maxBlock,
                             double sampleRate)
    : loaded(std::make_unique<Loaded>(bundlePath, numChannels, maxBlock, sampleRate))
{
}

Vst3Processor::~Vst3Processor() = default;

const std::string& Vst3Processor::error() const
{
    return loaded->error;
}

std::optional<unsigned> Vst3Processor::parameterId(const std::string& title) const
{
    const auto count = loaded->controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        if (loaded->controller->getParameterInfo(i, info) == kResultTrue &&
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
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid |
                    Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = loaded->sampleRate;
    context.projectTimeSamples = start;
    context.continousTimeSamples = start;
    context.tempo = 120.0;
    context.projectTimeMusic = start / loaded->sampleRate * 2.0;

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
    return loaded->processor->process(data);
}
} // namespace quorbell::test
