#pragma once

// The host side of the tests of the built AAX libraries: a library loaded with dlopen the way a
// host loads it, and the host's receivers of chunks, texts and automation.

#include "aax/AaxInterface.h"

#include <string>
#include <vector>

namespace quorbell::test
{
class AaxLibrary
{
public:
    explicit AaxLibrary(const char* path);
    ~AaxLibrary();

    AaxLibrary(const AaxLibrary&) = delete;
    AaxLibrary& operator=(const AaxLibrary&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    std::string loadError() const { return error; }

    template <typename Function> Function* entryPoint(const char* name) const
    {
        return reinterpret_cast<Function*>(symbol(name));
    }

    void* symbol(const char* name) const;

    aax::Result startup() const;
    aax::Result shutdown() const;
    aax::Result canUnloadNow() const;

    // A new instance of the effect, or null.
    aax::Instance* createInstance(const char* effectIdentifier) const;

private:
    void* handle;
    std::string error;
};

// Destroys the instance at the end of a scope.
struct InstanceDeleter
{
    void operator()(aax::Instance* instance) const { instance->destroy(); }
};

struct ChunkCopy final : aax::ChunkReceiver
{
    void receive(const void* data, std::uint32_t size) override;

    std::vector<char> chunk;
};

struct TextCopy final : aax::TextReceiver
{
    void receive(const char* received) override { text = received; }

    std::string text;
};

// Everything the instance reports to its host, as "begin id", "value id" and "end id", with the
// values beside.
struct AutomationRecorder final : aax::AutomationHost
{
    void beginGesture(const char* parameterId) override;
    void valueChanged(const char* parameterId, double normalisedValue) override;
    void endGesture(const char* parameterId) override;

    std::vector<std::string> events;
    std::vector<double> values;
};

// The instance's current normalised value of a parameter, or -1 when it has none.
double valueOf(const aax::Instance& instance, const char* parameterId);
} // namespace quorbell::test
