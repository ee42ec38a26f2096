#pragma once

// The boundary between an AAX plug-in library of ours and whatever loads it. No AAX host runs on
// Linux and the AAX SDK cannot be installed here, so our libraries describe themselves and are
// driven through this small interface of our own. Only plain types and abstract classes cross
// it: the library and its host each link their own copy of the framework.

#include <cstdint>

namespace quorbell::aax
{
// Reported by ACFGetSDKVersion; a host refuses a library built against another revision.
inline constexpr std::uint64_t interfaceVersion = 1;

enum class Result : std::int32_t
{
    success = 0,
    notStarted,        // the library was not started, or was shut down
    unknownEffect,     // the library holds no effect under that identifier
    unsupportedFormat, // the processor refuses that pair of stem formats
    notPrepared,       // rendering before a successful prepare
    invalidArgument,   // null pointers, sizes out of range, a channel count that does not fit
    busy               // instances are still alive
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

// One running effect. prepare, the chunk calls and destroy come from the host's own threads;
// render comes from its audio thread and is never called at the same time as prepare or
// destroy.
class Instance
{
public:
    // Name of the bypass switch the library adds for the host: "Master Bypass".
    virtual const char* getBypassName() const = 0;

    // Sets the main layouts and prepares the processor for blocks of up to maximumBlockSize.
    // A refused pair of formats leaves the instance as it was.
    virtual Result prepare(StemFormat input, StemFormat output, double sampleRate,
                           std::int32_t maximumBlockSize) = 0;

    // Safe to call from any thread; the next rendered block follows it.
    virtual void setMasterBypass(bool shouldBeBypassed) = 0;

    // Processes one block in place. channels holds as many channels as the wider of the two
    // prepared layouts. A block longer than any before prepares the processor again first.
    virtual Result render(float* const* channels, std::int32_t numChannels,
                          std::int32_t numSamples) = 0;

    // The processor's own state block, exactly as it writes it.
    virtual Result getChunk(ChunkReceiver& receiver) = 0;
    virtual Result setChunk(const void* data, std::uint32_t size) = 0;

    // Releases the processor and deletes the instance.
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
