// The module's entry point. JUCE 7's VST 3 wrapper offers no way to change the classes of its
// factory, so it is compiled here with its own entry point renamed, and the GetPluginFactory this
// module exports wraps the framework's factory in ours: it creates the framework's audio component
// and edit controller with the host's calls checked before the framework acts on them, and in
// some modules it also lists the compatibility class.

#define GetPluginFactory frameworkPluginFactory
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp>
#undef GetPluginFactory

#include "ArrangedBuses.h"
#include "BlockPieces.h"
#include "ComponentState.h"
#include "ModuleFactory.h"
#include "common/LargestPreparedBlock.h"
#include "common/StoredStateSize.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
using namespace Steinberg;

// The framework reads a message's attribute list without asking whether there is one.
bool carriesAttributes(Vst::IMessage* message)
{
    return message != nullptr && message->getAttributes() != nullptr;
}

// The framework's audio component. A host hands setState the whole state it stored: the
// plug-in's block and the framework's trailer. A state larger than any we write is refused
// unread; otherwise the trailer is checked before the framework reads it, and the framework is
// given the state without it where it is damaged. A process call's sample size and buses are
// checked before the framework reads them, and a block longer than announced reaches it in pieces
// it can hold. A setup, an arrangement or a message the framework cannot take safely never reaches
// it.
class CheckedComponent final : public juce::JuceVST3Component
{
public:
    explicit CheckedComponent(Vst::IHostApplication* host) : JuceVST3Component(host)
    {
        recordArrangement();
    }

    tresult PLUGIN_API setState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        juce::MemoryBlock stored;
        if (!readWhole(*state, stored))
            return kResultFalse;

        const auto loadable = quorbell::vst3::loadableStateSize(stored.getData(), stored.getSize());
        const auto checked = owned(new MemoryStream(stored.getData(), (TSize)loadable));
        return JuceVST3Component::setState(checked);
    }

    tresult PLUGIN_API notify(Vst::IMessage* message) override
    {
        return carriesAttributes(message) ? JuceVST3Component::notify(message) : kInvalidArgument;
    }

    // Only here does the framework change its buses' channel counts: switching a bus on or off
    // keeps its arrangement. It reads as many arrangements as each count says, and answers more
    // arrangements than the component has buses with success while it takes none of them.
    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
            (numOuts > 0 && outputs == nullptr))
            return kInvalidArgument;
        if (numIns > getBusCount(Vst::kAudio, Vst::kInput) ||
            numOuts > getBusCount(Vst::kAudio, Vst::kOutput))
            return kResultFalse;

        const auto result = JuceVST3Component::setBusArrangements(inputs, numIns, outputs, numOuts);
        recordArrangement();
        return result;
    }

    // The setup the framework accepted: its block size is the one the framework's input copy
    // holds until the next setup. A setup for blocks of less than a sample, or at a rate that is
    // not a positive number, never reaches it: the processors would compute their filters from
    // that rate, and some keep what they computed. A larger maximum than any we prepare for
    // reaches it as that bound, and longer blocks are cut to it.
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override
    {
        if (setup.maxSamplesPerBlock < 1 || !std::isfinite(setup.sampleRate) ||
            setup.sampleRate <= 0.0)
            return kInvalidArgument;

        auto prepared = setup;
        prepared.maxSamplesPerBlock =
            std::min(setup.maxSamplesPerBlock, quorbell::largestPreparedBlock);
        const auto result = JuceVST3Component::setupProcessing(prepared);
        if (result == kResultTrue)
        {
            announcedMaximum.store(prepared.maxSamplesPerBlock, std::memory_order_relaxed);
            sampleSize.store(prepared.symbolicSampleSize, std::memory_order_relaxed);
        }
        return result;
    }

    tresult PLUGIN_API process(Vst::ProcessData& data) override
    {
        return buses.process(data, sampleSize.load(std::memory_order_relaxed),
                             [this](Vst::ProcessData& checked)
                             {
                                 return pieces.process(
                                     checked, announcedMaximum.load(std::memory_order_relaxed),
                                     [this](Vst::ProcessData& piece)
                                     { return JuceVST3Component::process(piece); });
                             });
    }

private:
    // The channel count of each audio bus, as the framework compares a call's buses with it.
    void recordArrangement()
    {
        for (const auto direction : {Vst::kInput, Vst::kOutput})
            buses.arrange(direction, getBusCount(Vst::kAudio, direction),
                          [this, direction](int32 bus)
                          {
                              Vst::BusInfo info{};
                              return getBusInfo(Vst::kAudio, direction, bus, info) == kResultTrue
                                         ? info.channelCount
                                         : 0;
                          });
    }

    // From the start, block by block, as the framework reads a stream whose size it cannot
    // trust, but never more than one byte past the largest state we take: a larger one is
    // refused without being read to its end.
    static bool readWhole(IBStream& stream, juce::MemoryBlock& bytes)
    {
        if (stream.seek(0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
            return false;

        bytes.setSize(quorbell::largestStoredState + 1);
        auto* const start = static_cast<char*>(bytes.getData());
        std::size_t filled = 0;

        while (filled < bytes.getSize())
        {
            int32 bytesRead = 0;
            const auto status =
                stream.read(start + filled, (int32)(bytes.getSize() - filled), &bytesRead);
            if (bytesRead <= 0)
                break;
            filled += (std::size_t)bytesRead;
            if (status != kResultOk)
                break;
        }

        if (filled > quorbell::largestStoredState)
            return false;

        bytes.setSize(filled);
        return true;
    }

    // Until a host's setup says otherwise, the framework holds blocks of its default size: it
    // prepares its input copy for 1024 samples when the component is initialised.
    std::atomic<int32> announcedMaximum{1024};
    std::atomic<int32> sampleSize{Vst::kSample32};
    quorbell::vst3::ArrangedBuses buses;
    quorbell::vst3::BlockPieces pieces;
};

// The framework's edit controller. Its parameter list is indexed without a check, and a
// parameter takes any value it is handed, NaN included, which it then reports and saves; a text
// that reads as no finite value is not a value either.
class CheckedController final : public juce::JuceVST3EditController
{
public:
    explicit CheckedController(Vst::IHostApplication* host) : JuceVST3EditController(host) {}

    tresult PLUGIN_API getParameterInfo(int32 index, Vst::ParameterInfo& info) override
    {
        if (index < 0 || index >= getParameterCount())
            return kInvalidArgument;
        return JuceVST3EditController::getParameterInfo(index, info);
    }

    tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override
    {
        if (!std::isfinite(value))
            return kInvalidArgument;
        return JuceVST3EditController::setParamNormalized(id, value);
    }

    tresult PLUGIN_API getParamValueByString(Vst::ParamID id, Vst::TChar* text,
                                             Vst::ParamValue& value) override
    {
        Vst::ParamValue read = 0.0;
        const auto result = JuceVST3EditController::getParamValueByString(id, text, read);
        if (result != kResultTrue)
            return result;
        if (!std::isfinite(read))
            return kResultFalse;
        value = read;
        return result;
    }

    tresult PLUGIN_API notify(Vst::IMessage* message) override
    {
        return carriesAttributes(message) ? JuceVST3EditController::notify(message)
                                          : kInvalidArgument;
    }
};

// As the framework's factory makes its classes: with the library and, on Linux, its message
// thread running.
template <typename Made, typename Interface> FUnknown* createChecked(FUnknown* hostContext)
{
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
#if JUCE_LINUX || JUCE_BSD
    const juce::SharedResourcePointer<juce::MessageThread> messageThread;
#endif
    juce::VSTComSmartPtr<Vst::IHostApplication> host;
    host.loadFrom(hostContext);
    return static_cast<Interface*>(new Made(host));
}

#if QUORBELL_VST3_COMPATIBILITY_CLASS
// The answer is the processor's, as for the framework's own classes, so a temporary processor is
// made to give it. JUCE 7's client extensions have no way to name older classes: a processor
// replaces none, and the list is empty.
std::string compatibilityJson()
{
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
#if JUCE_LINUX || JUCE_BSD
    const juce::SharedResourcePointer<juce::MessageThread> messageThread;
#endif
    const auto processor = juce::createPluginFilterOfType(juce::AudioProcessor::wrapperType_VST3);
    juce::ignoreUnused(processor);
    return juce::JSON::toString(juce::var(juce::Array<juce::var>()), true).toStdString();
}

PClassInfo2 makeCompatibilityClassInfo()
{
    const TUID cid =
        INLINE_UID(0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    return PClassInfo2(cid, PClassInfo::kManyInstances, kPluginCompatibilityClass, JucePlugin_Name,
                       0, "", JucePlugin_Manufacturer, JucePlugin_VersionString, kVstVersionString);
}

const PClassInfo2 compatibilityClassInfo = makeCompatibilityClassInfo();
#endif

quorbell::vst3::ModuleFactory::Classes moduleClasses()
{
    quorbell::vst3::ModuleFactory::Classes classes{};
    juce::JuceVST3Component::iid.toTUID(classes.componentCid);
    classes.makeComponent = createChecked<CheckedComponent, Vst::IAudioProcessor>;
    juce::JuceVST3EditController::iid.toTUID(classes.controllerCid);
    classes.makeController = createChecked<CheckedController, Vst::IEditController>;
#if QUORBELL_VST3_COMPATIBILITY_CLASS
    classes.compatibilityInfo = &compatibilityClassInfo;
    classes.makeJson = compatibilityJson;
#endif
    return classes;
}
} // namespace

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return quorbell::vst3::ModuleFactory::get(frameworkPluginFactory, moduleClasses());
}
