/*
 * Presents a processor's parameters to the host as a list of entries, skipping meters and
 * appending the wrapper's master bypass, and looks them up by identifier string. Values the host
 * sets go into the parameter and out to its listeners. This object is also registered as the
 * processor's listener and turns changes the plug-in makes itself into valueChanged, beginGesture
 * and endGesture calls on the current AutomationHost. A thread-local marker keeps the host's own
 * change from being sent back to it, and a relaxed counter tallies non-parameter state changes for
 * the host to poll.
 */
#include "aax/HostParameters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorbell::aax
{
namespace
{
// The parameter whose value the host is setting on this thread right now: its change message
// reaches our own listener too, and the host must not hear its own change back.
thread_local const juce::AudioProcessorParameter* parameterSetByHost = nullptr;

// A parameter with a string ID is listed under it; any other falls back to its processor index as
// text, so the fourth parameter becomes "3".
juce::String idOf(const juce::AudioProcessorParameter& parameter, int index)
{
    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(&parameter))
        return withId->paramID;
    return juce::String(index);
}

// Some control surfaces cannot cope with more steps than this; the framework's AAX wrapper caps
// them the same way.
constexpr int largestNumberOfSteps = 2048;
} // namespace

bool isMeter(const juce::AudioProcessorParameter& parameter)
{
    using Category = juce::AudioProcessorParameter::Category;
    // A parameter in any of these six categories is described to the host as a meter instead of
    // being listed as a parameter.
    constexpr Category meterCategories[]{Category::inputMeter,
                                         Category::outputMeter,
                                         Category::compressorLimiterGainReductionMeter,
                                         Category::expanderGateGainReductionMeter,
                                         Category::analysisMeter,
                                         Category::otherMeter};
    return std::find(std::begin(meterCategories), std::end(meterCategories),
                     parameter.getCategory()) != std::end(meterCategories);
}

HostParameters::HostParameters(juce::AudioProcessor& processorToUse) : processor(processorToUse)
{
    const auto& parameters = processor.getParameters();
    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters[index];
        // Because meters are skipped, entry positions can differ from processor indices;
        // findProcessorParameter maps between them by pointer. Names are cut to 31 characters.
        if (!isMeter(*parameter))
            entries.push_back({idOf(*parameter, index), parameter->getName(31), parameter});
    }

    // The bypass always comes last. The listener is added only after the list is complete, so no
    // callback searches a partial list.
    entries.push_back({masterBypassId, masterBypass.getName(31), &masterBypass});
    processor.addListener(this);
}

HostParameters::~HostParameters()
{
    // Removed here so the processor keeps no pointer to a deleted listener.
    processor.removeListener(this);
}

std::int32_t HostParameters::size() const
{
    return static_cast<std::int32_t>(entries.size());
}

Result HostParameters::getInfo(std::int32_t index, ParameterInfo& info) const
{
    // Any index outside 0 to size() - 1 gives invalidArgument.
    if (index < 0 || index >= size())
        return Result::invalidArgument;

    const auto& entry = entries[static_cast<size_t>(index)];
    // These point into the entry's Strings and stay valid as long as this object keeps its
    // entries.
    info.id = entry.id.toRawUTF8();
    info.name = entry.name.toRawUTF8();
    info.defaultValue = entry.parameter->getDefaultValue();
    // A parameter with 10000 steps is reported with 2048.
    info.numberOfSteps = juce::jmin(entry.parameter->getNumSteps(), largestNumberOfSteps);
    info.isAutomatable = entry.parameter->isAutomatable();
    info.isDiscrete = entry.parameter->isDiscrete();
    return Result::success;
}

Result HostParameters::getValue(const char* parameterId, double& normalisedValue) const
{
    const auto* entry = find(parameterId);
    if (entry == nullptr)
        return Result::unknownParameter;

    normalisedValue = entry->parameter->getValue();
    return Result::success;
}

Result HostParameters::setValue(const char* parameterId, double normalisedValue)
{
    const auto* entry = find(parameterId);
    if (entry == nullptr)
        return Result::unknownParameter;
    // NaN is refused, while any other value is clamped first, so 1.7 becomes 1 and minus infinity
    // becomes 0.
    if (std::isnan(normalisedValue))
        return Result::invalidArgument;

    auto& parameter = *entry->parameter;
    const auto value = static_cast<float>(juce::jlimit(0.0, 1.0, normalisedValue));
    // The comparison is made after narrowing to float; an unchanged value notifies no listener.
    if (value == parameter.getValue())
        return Result::success;

    // The parameter's own atomic takes the value; its listeners (the parameter store, an open
    // window's controls) then hear of it on this thread.
    parameter.setValue(value);
    // The marker is set only around the notification, so audioProcessorParameterChanged, running
    // on this same thread, recognises the host's own change and skips it; changes made on other
    // threads are unaffected.
    parameterSetByHost = &parameter;
    parameter.sendValueChangedMessageToListeners(value);
    parameterSetByHost = nullptr;
    return Result::success;
}

Result HostParameters::getText(const char* parameterId, double normalisedValue,
                               std::int32_t maxLength, TextReceiver& receiver) const
{
    const auto* entry = find(parameterId);
    if (entry == nullptr)
        return Result::unknownParameter;
    // Only negative lengths are refused; 0 is passed on as it is.
    if (maxLength < 0)
        return Result::invalidArgument;

    // The value is narrowed to float without clamping, and the text lives only until receive
    // returns.
    receiver.receive(
        entry->parameter->getText(static_cast<float>(normalisedValue), maxLength).toRawUTF8());
    return Result::success;
}

Result HostParameters::getValueForText(const char* parameterId, const char* text,
                                       double& normalisedValue) const
{
    const auto* entry = find(parameterId);
    if (entry == nullptr)
        return Result::unknownParameter;
    if (text == nullptr)
        return Result::invalidArgument;

    // Whatever the parameter parses is returned with success; text it cannot read is not reported
    // as an error here.
    normalisedValue = entry->parameter->getValueForText(juce::String::fromUTF8(text));
    return Result::success;
}

void HostParameters::setAutomationHost(AutomationHost* host)
{
    // Atomic, so a listener callback on another thread reads either the old host or the new one.
    automationHost.store(host);
}

std::int32_t HostParameters::numberOfStateChanges() const
{
    // Relaxed ordering is enough, because the host only compares the count with an earlier
    // reading.
    return stateChanges.load(std::memory_order_relaxed);
}

bool HostParameters::isBypassed() const
{
    return masterBypass.get();
}

const HostParameters::Entry* HostParameters::find(const char* parameterId) const
{
    if (parameterId == nullptr)
        return nullptr;

    // A linear search for an exact string match; if two entries shared an ID, the first would win.
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [parameterId](const auto& e) { return e.id == juce::StringRef(parameterId); });
    return found != entries.end() ? &*found : nullptr;
}

const HostParameters::Entry* HostParameters::findProcessorParameter(int parameterIndex) const
{
    const auto& parameters = processor.getParameters();
    // An index outside the processor's list gives null, as does a meter, which has no entry.
    if (!juce::isPositiveAndBelow(parameterIndex, parameters.size()))
        return nullptr;

    const auto* parameter = parameters[parameterIndex];
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [parameter](const auto& e) { return e.parameter == parameter; });
    return found != entries.end() ? &*found : nullptr;
}

void HostParameters::audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex,
                                                    float newValue)
{
    const auto* entry = findProcessorParameter(parameterIndex);
    auto* host = automationHost.load();
    // Reported only for a listed parameter while a host is attached, and never for the parameter
    // the host is setting on this thread.
    if (entry != nullptr && host != nullptr && entry->parameter != parameterSetByHost)
        host->valueChanged(entry->id.toRawUTF8(), newValue);
}

void HostParameters::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // Only changes flagged as non-parameter state are counted; all other change details are
    // ignored.
    if (details.nonParameterStateChanged)
        stateChanges.fetch_add(1, std::memory_order_relaxed);
}

void HostParameters::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*,
                                                               int parameterIndex)
{
    const auto* entry = findProcessorParameter(parameterIndex);
    // Gestures are passed on without the thread-local check, because setValue sends no gesture.
    if (auto* host = automationHost.load(); entry != nullptr && host != nullptr)
        host->beginGesture(entry->id.toRawUTF8());
}

void HostParameters::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*,
                                                             int parameterIndex)
{
    const auto* entry = findProcessorParameter(parameterIndex);
    if (auto* host = automationHost.load(); entry != nullptr && host != nullptr)
        host->endGesture(entry->id.toRawUTF8());
}
} // namespace quorbell::aax
