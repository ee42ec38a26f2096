#pragma once

// The boundary between an AAX plug-in library of ours and whatever loads it. No AAX host runs on
// Linux and the AAX SDK cannot be installed here, so our libraries describe themselves and are
// driven through this small interface of our own. Only plain types and abstract classes cross
// it: the library and its host each link their own copy of the framework.

#include <cstdint>

namespace quorbell::aax
{
// Reported by ACFGetSDKVersion; a host refuses a library built against another revision.
inline constexpr std::uint64_t interfaceVersion = 3;

enum class Result : std::int32_t
{
    success = 0,
    notStarted,        // the library was not started, or was shut down
    unknownEffect,     // the library holds no effect under that identifier
    unsupportedFormat, // the processor refuses that pair of stem formats
    notPrepared,       // rendering before a successful prepare
    invalidArgument,   // null pointers, sizes out of range, a channel count that does not fit
    busy,              // instances are still alive
    unknownParameter,  // the instance lists no parameter under that identifier
    noView,            // no view is open, or the plug-in has no window
    wrongThread        // a view call from a thread other than the message thread
};

// The channel layouts a host can offer on a main input or output.
enum class StemFormat : std::int32_t
{
    none,
    mono,
    stereo,
    lcr,
    lcrs,
    quad,
    surround50,
    surround51,
    surround60,
    surround61,
    surround70,
    surround71,
    surround702,
    surround712
};

enum class MidiNodeDirection : std::int32_t
{
    input,
    output
};

// One way of running the effect: a main input and output layout and the IDs the host files it
// under.
struct ComponentDescription
{
    StemFormat input = StemFormat::none;
    StemFormat output = StemFormat::none;
    std::uint32_t manufacturerId = 0;
    std::uint32_t productId = 0;
    std::uint32_t nativePluginId = 0;
    std::uint32_t audioSuitePluginId = 0;
};

// Filled by the library when the host registers it. Strings are only valid during the call.
class EffectDescription
{
public:
    virtual void setEffectIdentifier(const char* identifier) = 0;
    virtual void setManufacturerName(const char* name) = 0;
    virtual void addPackageName(const char* name) = 0;
    virtual void setPackageVersion(std::uint32_t version) = 0;
    virtual void setCategory(std::uint32_t categoryBits) = 0;
    virtual void addEffectName(const char* name) = 0;
    virtual void addMidiNode(MidiNodeDirection direction, const char* name) = 0;
    virtual void addMeter(std::uint32_t meterId, const char* name) = 0;
    virtual void addComponent(const ComponentDescription& component) = 0;

protected:
    ~EffectDescription() = default;
};

// Takes a saved state chunk; the bytes are only valid during the call.
class ChunkReceiver
{
public:
    virtual void receive(const void* data, std::uint32_t size) = 0;

protected:
    ~ChunkReceiver() = default;
};

// Takes a parameter's text; the UTF-8 characters are only valid during the call.
class TextReceiver
{
public:
    virtual void receive(const char* text) = 0;

protected:
    ~TextReceiver() = default;
};

// The identifier under which every library offers its bypass switch, "Master Bypass".
inline constexpr const char* masterBypassId = "MasterBypass";

// One parameter as the host lists it. The strings live as long as the instance.
struct ParameterInfo
{
    const char* id = nullptr;
    const char* name = nullptr;
    double defaultValue = 0.0; // normalised, 0 to 1
    std::int32_t numberOfSteps = 0;
    bool isAutomatable = false;
    bool isDiscrete = false;
};

// Given to an instance by the host to record automation: the changes that the plug-in makes
// itself (its window's controls, a loaded chunk). A control's change comes as a gesture: begin,
// one or more values, end; a chunk's changes come as values alone. Called on the thread that
// made the change: the message thread for the window, the host's calling thread for a chunk.
// Changes the host makes itself are not reported back.
class AutomationHost
{
public:
    virtual void beginGesture(const char* parameterId) = 0;
    virtual void valueChanged(const char* parameterId, double normalisedValue) = 0;
    virtual void endGesture(const char* parameterId) = 0;

protected:
    ~AutomationHost() = default;
};

// The size a view takes in its parent, in pixels.
struct ViewSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One running effect. prepare, the parameter calls, the chunk calls and destroy come from the
// host's own threads; render comes from its audio thread and is never called at the same time
// as prepare or destroy. The view calls come from the message thread: the thread that started
// the library, which is the host's user-interface thread.
class Instance
{
public:
    // Sets the main layouts and prepares the processor for blocks of up to maximumBlockSize.
    // A refused pair of formats leaves the instance as it was.
    virtual Result prepare(StemFormat input, StemFormat output, double sampleRate,
                           std::int32_t maximumBlockSize) = 0;

    // Processes one block in place. channels holds as many channels as the wider of the two
    // prepared layouts. A block longer than any before prepares the processor again first.
    virtual Result render(float* const* channels, std::int32_t numChannels,
                          std::int32_t numSamples) = 0;

    // The processor's own parameters in its order, then the master bypass. Values are
    // normalised; setting one is safe from any thread, also while a block renders, and the next
    // rendered block follows it. An identifier that is not listed gives unknownParameter.
    virtual std::int32_t getNumParameters() const = 0;
    virtual Result getParameterInfo(std::int32_t index, ParameterInfo& info) const = 0;
    virtual Result getParameterValue(const char* parameterId, double& normalisedValue) const = 0;
    virtual Result setParameterValue(const char* parameterId, double normalisedValue) = 0;
    // At most maxLength characters, or all of them when maxLength is 0.
    virtual Result getParameterText(const char* parameterId, double normalisedValue,
                                    std::int32_t maxLength, TextReceiver& receiver) const = 0;
    virtual Result getParameterValueForText(const char* parameterId, const char* text,
                                            double& normalisedValue) const = 0;

    // Null stops the reports. The host keeps the object alive until it replaces it or destroys
    // the instance.
    virtual void setAutomationHost(AutomationHost* host) = 0;

    // How many times the plug-in has said that its state changed where no parameter shows it (a
    // setting made in its window that is not a parameter). The host polls it from any thread and
    // marks its session modified when it has grown.
    virtual std::int32_t getNumberOfChanges() const = 0;

    // The processor's own state block, exactly as it writes it. After setChunk the parameters
    // hold the loaded values; the master bypass keeps its value. A chunk larger than any state the
    // plug-in writes (64 KiB) gives invalidArgument and changes nothing.
    virtual Result getChunk(ChunkReceiver& receiver) = 0;
    virtual Result setChunk(const void* data, std::uint32_t size) = 0;

    // The window. openView shows the plug-in's editor inside the host's native window (an X11
    // Window on Linux); a view that is already open stays as it is. While a view is open the host
    // calls idleView regularly, a few tens of times a second: the library handles its windows'
    // events, timers and repaints there. closeView removes the view and deletes the editor.
    virtual Result openView(std::uintptr_t nativeParent) = 0;
    virtual Result getViewSize(ViewSize& size) const = 0;
    virtual Result idleView() = 0;
    virtual Result closeView() = 0;

    // Closes an open view, releases the processor and deletes the instance. With a view open this
    // is called from the message thread.
    virtual void destroy() = 0;

protected:
    ~Instance() = default;
};

class InstanceFactory
{
public:
    // A new instance, or null when the library is not started.
    virtual Instance* create() = 0;

protected:
    ~InstanceFactory() = default;
};
} // namespace quorbell::aax

// The library's seven exported entry points, in the order a host uses them: version check,
// start-up, registration of the package and then of the effect's components, the instance
// factory for an effect identifier, the unload question and shut-down.
#define QUORBELL_AAX_EXPORT extern "C" __attribute__((visibility("default")))

QUORBELL_AAX_EXPORT quorbell::aax::Result ACFGetSDKVersion(std::uint64_t* version);
QUORBELL_AAX_EXPORT quorbell::aax::Result ACFStartup();
QUORBELL_AAX_EXPORT quorbell::aax::Result
ACFRegisterPlugin(quorbell::aax::EffectDescription* description);
QUORBELL_AAX_EXPORT quorbell::aax::Result
ACFRegisterComponent(quorbell::aax::EffectDescription* description);
QUORBELL_AAX_EXPORT quorbell::aax::Result
ACFGetClassFactory(const char* effectIdentifier, quorbell::aax::InstanceFactory** factory);
QUORBELL_AAX_EXPORT quorbell::aax::Result ACFCanUnloadNow();
QUORBELL_AAX_EXPORT quorbell::aax::Result ACFShutdown();
