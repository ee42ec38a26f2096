/*
 * Opens a bundle's Linux shared library at a path built from the bundle's name, calls ModuleEntry
 * with the library handle and takes the factory from GetPluginFactory. close undoes these steps in
 * reverse; a second call finds everything reset and returns false. listFactory reads the factory's
 * information and its IPluginFactory2 class list, recording each refusal as a gtest failure.
 * expectFactoryInfo checks the factory's own fields.
 */
#include "common/Vst3Module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace quorbell::test
{
Vst3Module::Vst3Module(const juce::File& bundle)
{
    const auto library = bundle.getChildFile("Contents/x86_64-linux")
                             .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and leaves handle
    // null; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return;

    using EntryFunction = bool (*)(void*);
    if (auto* entry = reinterpret_cast<EntryFunction>(dlsym(handle, "ModuleEntry")))
        entered = entry(handle);

    // The factory is asked for even when ModuleEntry is missing or returns false.
    factory = askForFactory();
}

Steinberg::IPluginFactory* Vst3Module::askForFactory() const
{
    if (handle == nullptr)
        return nullptr;

    using FactoryFunction = Steinberg::IPluginFactory* (*)();
    auto* get = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
    return get != nullptr ? get() : nullptr;
}

Vst3Module::~Vst3Module()
{
    close();
}

bool Vst3Module::close()
{
    if (factory != nullptr)
        factory->release();
    factory = nullptr;

    auto exited = false;
    // ModuleExit runs only after a successful ModuleEntry, and by then the factory has already
    // been released.
    if (entered)
        if (auto* exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
            exited = exit();
    entered = false;

    if (handle != nullptr)
        dlclose(handle);
    handle = nullptr;
    return exited;
}

Vst3FactoryListing listFactory(Steinberg::IPluginFactory& factory)
{
    using namespace Steinberg;
    Vst3FactoryListing listing;
    EXPECT_EQ(factory.getFactoryInfo(&listing.info), kResultOk);

    IPluginFactory2* factory2 = nullptr;
    if (factory.queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) !=
            kResultOk ||
        factory2 == nullptr)
    {
        ADD_FAILURE() << "the factory is no IPluginFactory2";
        return listing;
    }

    for (int32 i = 0; i < factory2->countClasses(); ++i)
    {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) != kResultOk)
        {
            ADD_FAILURE() << "class " << i << " has no IPluginFactory2 information";
            break;
        }
        listing.classes.push_back(info);
    }

    factory2->release();
    return listing;
}

void expectFactoryInfo(const Steinberg::PFactoryInfo& info, const char* url, const char* email)
{
    EXPECT_STREQ(info.vendor, "Quorbell");
    EXPECT_STREQ(info.url, url);
    EXPECT_STREQ(info.email, email);
    EXPECT_EQ(info.flags, Steinberg::PFactoryInfo::kUnicode);
}
} // namespace quorbell::test
