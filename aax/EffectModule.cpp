/*
 * Runs the library's lifetime and registration for its one effect. startup creates the framework's
 * GUI initialiser, and every later call treats its presence as started; shutdown removes it only
 * when no instance counted in liveInstances remains. Registration reads a freshly made processor
 * that is discarded afterwards. getClassFactory hands back the module itself as the factory, so
 * create builds each EffectInstance from a new processor and shares the live count with it.
 */
#include "aax/EffectModule.h"

#include "aax/EffectInstance.h"
#include "aax/HostParameters.h"
#include "aax/StemFormats.h"

#include <cstring>

namespace quorbell::aax
{
namespace
{
void describeNames(EffectDescription& description, const Identity& identity,
                   const juce::AudioProcessor& probe)
{
    // The identity's name goes first; removeDuplicates(false) compares case-sensitively and keeps
    // first occurrences, so an alternate name equal to it is dropped.
    auto names = probe.getAlternateDisplayNames();
    names.insert(0, identity.name);
    names.removeDuplicates(false);

    for (const auto& name : names)
        description.addEffectName(name.toRawUTF8());
}

void describeMidi(EffectDescription& description, const Identity& identity,
                  const juce::AudioProcessor& probe)
{
    // A MIDI effect gets both nodes even when it reports neither accepting nor producing MIDI.
    if (probe.acceptsMidi() || probe.isMidiEffect())
        description.addMidiNode(MidiNodeDirection::input, identity.name);

    // The output node is the effect's name followed by " Out"; the temporary String lives until
    // the full call ends, which is as long as the description needs the characters.
    if (probe.producesMidi() || probe.isMidiEffect())
        description.addMidiNode(MidiNodeDirection::output,
                                (juce::String(identity.name) + " Out").toRawUTF8());
}

void describeMeters(EffectDescription& description, juce::AudioProcessor& probe)
{
    // One ID per meter parameter in the processor's order, counting up from this start, so the
    // second meter gets the start plus one.
    std::uint32_t meterId = 0x4d657472; // "Metr"
    for (const auto* parameter : probe.getParameters())
        if (isMeter(*parameter))
            description.addMeter(meterId++, parameter->getName(1024).toRawUTF8());
}

void describeComponents(EffectDescription& description, const Identity& identity,
                        const juce::AudioProcessor& probe)
{
    // Every pair of host formats is tried, input in the outer loop; only pairs that
    // acceptedMainLayout accepts become components, so N formats give at most N×N of them.
    for (const auto input : hostStemFormats)
    {
        for (const auto output : hostStemFormats)
        {
            if (!acceptedMainLayout(probe, input, output).has_value())
                continue;

            const auto inputSet = channelSetOf(input);
            const auto outputSet = channelSetOf(output);

            ComponentDescription component;
            component.input = input;
            component.output = output;
            component.manufacturerId = identity.manufacturerId;
            component.productId = identity.productId;
            // The final argument selects the AudioSuite ID instead of the Native one for the same
            // pair of channel sets.
            component.nativePluginId = static_cast<std::uint32_t>(
                probe.getAAXPluginIDForMainBusConfig(inputSet, outputSet, false));
            component.audioSuitePluginId = static_cast<std::uint32_t>(
                probe.getAAXPluginIDForMainBusConfig(inputSet, outputSet, true));
            description.addComponent(component);
        }
    }
}
} // namespace

EffectModule::EffectModule(const Identity& identityToUse, ProcessorFactory processorFactory)
    : identity(identityToUse), makeProcessor(std::move(processorFactory))
{
}

EffectModule::~EffectModule() = default;

Result EffectModule::startup()
{
    // A second startup keeps the existing initialiser and still succeeds.
    if (!isStarted())
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    return Result::success;
}

Result EffectModule::shutdown()
{
    if (!isStarted())
        return Result::notStarted;
    // Instances use the framework that the initialiser keeps alive, so it stays while any exists.
    if (liveInstances.load() > 0)
        return Result::busy;

    framework.reset();
    return Result::success;
}

Result EffectModule::registerPlugin(EffectDescription* description) const
{
    if (!isStarted())
        return Result::notStarted;
    if (description == nullptr)
        return Result::invalidArgument;

    description->setEffectIdentifier(identity.effectIdentifier);
    description->setManufacturerName(identity.manufacturerName);
    description->addPackageName(identity.packageDescription);
    description->addPackageName(identity.name);
    description->setPackageVersion(identity.packageVersion);
    return Result::success;
}

Result EffectModule::registerComponent(EffectDescription* description) const
{
    if (!isStarted())
        return Result::notStarted;
    if (description == nullptr)
        return Result::invalidArgument;

    const auto probe = makeProcessor();
    // A factory that makes no processor is reported as an unknown effect.
    if (probe == nullptr)
        return Result::unknownEffect;

    describeNames(*description, identity, *probe);
    description->setCategory(identity.categoryBits);
    describeMidi(*description, identity, *probe);
    describeMeters(*description, *probe);
    describeComponents(*description, identity, *probe);
    return Result::success;
}

Result EffectModule::getClassFactory(const char* effectIdentifier, InstanceFactory** factory)
{
    // Both pointers are checked before *factory is written; from then on it is cleared first, so
    // every later failure leaves it null.
    if (effectIdentifier == nullptr || factory == nullptr)
        return Result::invalidArgument;

    *factory = nullptr;
    if (!isStarted())
        return Result::notStarted;
    // The identifier must match byte for byte.
    if (std::strcmp(effectIdentifier, identity.effectIdentifier) != 0)
        return Result::unknownEffect;

    *factory = this;
    return Result::success;
}

Result EffectModule::canUnloadNow() const
{
    // Answered from the live count alone, whether or not the framework is started.
    return liveInstances.load() > 0 ? Result::busy : Result::success;
}

Instance* EffectModule::create()
{
    if (!isStarted())
        return nullptr;

    auto processor = makeProcessor();
    if (processor == nullptr)
        return nullptr;

    // The instance counts itself in liveInstances from its constructor to its deletion, so
    // shutdown and canUnloadNow see it until destroy.
    return new EffectInstance(std::move(processor), liveInstances);
}

bool EffectModule::isStarted() const
{
    return framework != nullptr;
}
} // namespace quorbell::aax
