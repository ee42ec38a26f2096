/*
 * Acts as the host for the AAX tests. It opens a built bundle with dlopen, finds each ACF entry
 * point with dlsym, and calls startup, shutdown, unload checks and the class factory through them.
 * Instances come from the factory that ACFGetClassFactory hands back. The receivers copy what an
 * instance reports: chunk bytes, and gesture and value notices in the order they arrive.
 */
#include "AaxHost.h"

#include <dlfcn.h>

namespace quorbell::test
{
// RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's text.
// RTLD_LOCAL keeps each bundle's same-named entry points out of the global lookup scope.
AaxLibrary::AaxLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
{
    if (handle == nullptr)
        error = dlerror();
}

AaxLibrary::~AaxLibrary()
{
    if (handle != nullptr)
        dlclose(handle);
}

void* AaxLibrary::symbol(const char* name) const
{
    return dlsym(handle, name);
}

aax::Result AaxLibrary::startup() const
{
    return entryPoint<decltype(ACFStartup)>("ACFStartup")();
}

aax::Result AaxLibrary::shutdown() const
{
    return entryPoint<decltype(ACFShutdown)>("ACFShutdown")();
}

aax::Result AaxLibrary::canUnloadNow() const
{
    return entryPoint<decltype(ACFCanUnloadNow)>("ACFCanUnloadNow")();
}

// Null when the factory lookup fails, for example before startup or for an unknown identifier.
aax::Instance* AaxLibrary::createInstance(const char* effectIdentifier) const
{
    aax::InstanceFactory* factory = nullptr;
    const auto getClassFactory = entryPoint<decltype(ACFGetClassFactory)>("ACFGetClassFactory");
    if (getClassFactory(effectIdentifier, &factory) != aax::Result::success)
        return nullptr;
    return factory->create();
}

void ChunkCopy::receive(const void* data, std::uint32_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // Copies the bytes during the call, so chunk holds them after receive returns.
    chunk.assign(bytes, bytes + size);
}

void AutomationRecorder::beginGesture(const char* parameterId)
{
    events.push_back(std::string("begin ") + parameterId);
}

void AutomationRecorder::valueChanged(const char* parameterId, double normalisedValue)
{
    events.push_back(std::string("value ") + parameterId);
    values.push_back(normalisedValue);
}

void AutomationRecorder::endGesture(const char* parameterId)
{
    events.push_back(std::string("end ") + parameterId);
}

// -1 is outside the normalised range 0 to 1, so a failed read never looks like a real value.
double valueOf(const aax::Instance& instance, const char* parameterId)
{
    double value = -1.0;
    return instance.getParameterValue(parameterId, value) == aax::Result::success ? value : -1.0;
}
} // namespace quorbell::test
