/*
 * Wraps the framework's VST 3 class factory so that the module builds its own audio component and
 * edit controller, and optionally adds a compatibility class, while every other request goes to
 * the framework. GetPluginFactory calls get, which creates one shared ModuleFactory around the
 * framework's IPluginFactory3 interface. Later calls to get hand out new references to that same
 * factory. Class-index queries go through locate, and createInstance first matches the module's
 * own class IDs. setHostContext stores the context that the component and controller makers later
 * receive. Both classes delete themselves when their reference count reaches zero.
 */
#include "ModuleFactory.h"

#include "SameId.h"

#include <cstring>
#include <utility>

namespace Steinberg
{
// Defines the interface ID that PluginCompatibility.h declares; the SDK's DECLARE/DEF pair needs
// this definition in one translation unit.
DEF_CLASS_IID(IPluginCompatibility)
}

namespace quorbell::vst3
{
using namespace Steinberg;

CompatibilityClass::CompatibilityClass(std::string jsonText) : json(std::move(jsonText)) {}

tresult PLUGIN_API CompatibilityClass::queryInterface(const TUID iid, void** obj)
{
    // The same pointer serves both IDs, and the added reference is the caller's to release.
    if (sameId(iid, IPluginCompatibility::iid) || sameId(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginCompatibility*>(this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CompatibilityClass::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API CompatibilityClass::release()
{
    // The count is captured before delete, so the return never reads the freed object.
    const auto remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PLUGIN_API CompatibilityClass::getCompatibilityJSON(IBStream* stream)
{
    if (stream == nullptr)
        return kInvalidArgument;

    int32 written = 0;
    const auto size = static_cast<int32>(json.size());
    // Only a stream that accepted every byte counts as success; a short write yields kResultFalse.
    if (stream->write(const_cast<char*>(json.data()), size, &written) != kResultOk ||
        written != size)
        return kResultFalse;

    return kResultTrue;
}

namespace
{
// Cleared by the destructor, so a get after the host's last release builds a fresh factory.
ModuleFactory* moduleFactory = nullptr;
}

IPluginFactory* ModuleFactory::get(FrameworkFunction makeFramework, const Classes& classes)
{
    if (moduleFactory != nullptr)
    {
        moduleFactory->addRef();
        return moduleFactory;
    }

    auto* factory = makeFramework();
    IPluginFactory3* factory3 = nullptr;
    // A framework factory without IPluginFactory3 is returned unwrapped, and the module's own
    // classes are then not served.
    if (factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)) !=
        kResultOk)
        return factory;
    // The query added a reference to factory3, so the reference from makeFramework is dropped; the
    // one on factory3 passes to the ModuleFactory, whose destructor releases it.
    factory->release();

    moduleFactory = new ModuleFactory(factory3, classes);
    return moduleFactory;
}

ModuleFactory::ModuleFactory(IPluginFactory3* frameworkFactory, const Classes& classes)
    : framework(frameworkFactory), makeComponent(classes.makeComponent),
      makeController(classes.makeController),
      hasCompatibilityClass(classes.compatibilityInfo != nullptr), makeJson(classes.makeJson)
{
    // TUID is a byte array, so it is copied rather than assigned.
    std::memcpy(componentCid, classes.componentCid, sizeof(TUID));
    std::memcpy(controllerCid, classes.controllerCid, sizeof(TUID));
    if (hasCompatibilityClass)
    {
        compatibilityInfo = *classes.compatibilityInfo;
        compatibilityInfoW.fromAscii(compatibilityInfo);
    }
}

ModuleFactory::~ModuleFactory()
{
    // Clears the shared pointer only if it still names this factory.
    if (moduleFactory == this)
        moduleFactory = nullptr;
    framework->release();
}

tresult PLUGIN_API ModuleFactory::queryInterface(const TUID iid, void** obj)
{
    for (const auto* candidate :
         {&IPluginFactory3::iid, &IPluginFactory2::iid, &IPluginFactory::iid, &FUnknown::iid})
    {
        if (sameId(iid, *candidate))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ModuleFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API ModuleFactory::release()
{
    const auto remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PLUGIN_API ModuleFactory::getFactoryInfo(PFactoryInfo* info)
{
    return framework->getFactoryInfo(info);
}

int32 PLUGIN_API ModuleFactory::countClasses()
{
    return framework->countClasses() + (hasCompatibilityClass ? 1 : 0);
}

ModuleFactory::Index ModuleFactory::locate(int32 index)
{
    // Example: with 2 framework classes and a compatibility class, indices 0 and 1 go to the
    // framework, 2 to the compatibility class, and 3 or -1 to none.
    const auto frameworkClasses = framework->countClasses();
    if (index >= 0 && index < frameworkClasses)
        return Index::framework;
    if (index == frameworkClasses && hasCompatibilityClass)
        return Index::compatibility;
    return Index::none;
}

tresult PLUGIN_API ModuleFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;

    switch (locate(index))
    {
    case Index::framework:
        return framework->getClassInfo(index, info);
    case Index::compatibility:
        // Copies only the leading sizeof(PClassInfo) bytes of the PClassInfo2 record, whose layout
        // in the SDK begins with the same fields.
        std::memcpy(info, &compatibilityInfo, sizeof(PClassInfo));
        return kResultOk;
    case Index::none:
        break;
    }
    return kInvalidArgument;
}

tresult PLUGIN_API ModuleFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr)
        return kInvalidArgument;

    switch (locate(index))
    {
    case Index::framework:
        return framework->getClassInfo2(index, info);
    case Index::compatibility:
        *info = compatibilityInfo;
        return kResultOk;
    case Index::none:
        break;
    }
    return kInvalidArgument;
}

tresult PLUGIN_API ModuleFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (info == nullptr)
        return kInvalidArgument;

    switch (locate(index))
    {
    case Index::framework:
        return framework->getClassInfoUnicode(index, info);
    case Index::compatibility:
        *info = compatibilityInfoW;
        return kResultOk;
    case Index::none:
        break;
    }
    return kInvalidArgument;
}

tresult PLUGIN_API ModuleFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (cid == nullptr || iid == nullptr || obj == nullptr)
        return kInvalidArgument;

    FUnknown* instance = nullptr;
    // Unmatched class IDs are forwarded with the caller's iid and obj untouched.
    if (sameId(cid, componentCid))
        instance = makeComponent(hostContext);
    else if (sameId(cid, controllerCid))
        instance = makeController(hostContext);
    else if (hasCompatibilityClass && sameId(cid, compatibilityInfo.cid))
        instance = static_cast<IPluginCompatibility*>(new CompatibilityClass(makeJson()));
    else
        return framework->createInstance(cid, iid, obj);

    *obj = nullptr;
    if (instance == nullptr)
        return kNoInterface;

    // The creation reference is dropped after the query: on success the caller's reference keeps
    // the instance alive. A CompatibilityClass, created with a count of 1, is destroyed if the
    // query fails.
    const auto result = instance->queryInterface(iid, obj);
    instance->release();
    return result == kResultOk ? kResultOk : kNoInterface;
}

tresult PLUGIN_API ModuleFactory::setHostContext(FUnknown* context)
{
    // Stored before forwarding, so later makers get this context whatever the framework answers;
    // the IPtr holds a reference to it.
    hostContext = context;
    return framework->setHostContext(context);
}
} // namespace quorbell::vst3
