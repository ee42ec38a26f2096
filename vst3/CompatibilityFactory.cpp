/*
 * Wraps the framework's plug-in factory so that it lists one class more, whose instances answer
 * IPluginCompatibility by writing a JSON text to a stream. get makes one module-wide wrapper
 * around the framework factory's IPluginFactory3 interface and hands out that same wrapper again,
 * with a reference added, until it is deleted. Class indices below the framework's count go to the
 * framework and the index equal to it names the compatibility class, while createInstance routes
 * by class id. Both classes delete themselves when release brings their count to zero, and the
 * wrapper's destructor clears the shared pointer and releases the framework factory.
 */
#include "CompatibilityFactory.h"

#include <cstring>
#include <utility>

namespace Steinberg
{
// Defines the IPluginCompatibility::iid that queryInterface below compares against.
DEF_CLASS_IID(IPluginCompatibility)
}

namespace quorbell::vst3
{
using namespace Steinberg;

CompatibilityClass::CompatibilityClass(std::string jsonText) : json(std::move(jsonText)) {}

tresult PLUGIN_API CompatibilityClass::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, IPluginCompatibility::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        // The reference added here belongs to the caller that receives *obj.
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
    // The count is read into a local first because no member may be touched after delete this.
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
    // write takes a non-const buffer, hence the const_cast; a short write counts as failure just
    // as an error does.
    if (stream->write(const_cast<char*>(json.data()), size, &written) != kResultOk ||
        written != size)
        return kResultFalse;

    return kResultTrue;
}

namespace
{
// Shared by get and the destructor, so a module has at most one wrapper at a time.
CompatibilityFactory* moduleFactory = nullptr;
}

IPluginFactory* CompatibilityFactory::get(FrameworkFunction makeFramework,
                                          const PClassInfo2& compatibilityInfo,
                                          JsonFunction makeJson)
{
    if (moduleFactory != nullptr)
    {
        moduleFactory->addRef();
        return moduleFactory;
    }

    auto* factory = makeFramework();
    IPluginFactory3* factory3 = nullptr;
    // A framework factory without IPluginFactory3 is returned unwrapped, keeping the reference
    // makeFramework gave it, and then lists no compatibility class.
    if (factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)) !=
        kResultOk)
        return factory;
    // The successful query added the reference held through factory3, so the one makeFramework
    // gave is dropped; the wrapper's destructor releases factory3.
    factory->release();

    moduleFactory = new CompatibilityFactory(factory3, compatibilityInfo, makeJson);
    return moduleFactory;
}

CompatibilityFactory::CompatibilityFactory(IPluginFactory3* frameworkFactory,
                                           const PClassInfo2& info, JsonFunction jsonFunction)
    : framework(frameworkFactory), compatibilityInfo(info), makeJson(jsonFunction)
{
    compatibilityInfoW.fromAscii(compatibilityInfo);
}

CompatibilityFactory::~CompatibilityFactory()
{
    // Clears the shared pointer, so a later get builds a new wrapper instead of returning this
    // deleted one.
    if (moduleFactory == this)
        moduleFactory = nullptr;
    framework->release();
}

tresult PLUGIN_API CompatibilityFactory::queryInterface(const TUID iid, void** obj)
{
    for (const auto* candidate :
         {&IPluginFactory3::iid, &IPluginFactory2::iid, &IPluginFactory::iid, &FUnknown::iid})
    {
        if (FUnknownPrivate::iidEqual(iid, *candidate))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CompatibilityFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API CompatibilityFactory::release()
{
    const auto remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PLUGIN_API CompatibilityFactory::getFactoryInfo(PFactoryInfo* info)
{
    return framework->getFactoryInfo(info);
}

int32 PLUGIN_API CompatibilityFactory::countClasses()
{
    // The compatibility class comes last: with 2 framework classes this gives 3, the compatibility
    // class sitting at index 2.
    return framework->countClasses() + 1;
}

CompatibilityFactory::Index CompatibilityFactory::locate(int32 index)
{
    // The framework is asked for its count on each lookup; with 2 classes, index 2 is the
    // compatibility class and 3 or -1 is none.
    const auto frameworkClasses = framework->countClasses();
    if (index >= 0 && index < frameworkClasses)
        return Index::framework;
    if (index == frameworkClasses)
        return Index::compatibility;
    return Index::none;
}

tresult PLUGIN_API CompatibilityFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;

    switch (locate(index))
    {
    case Index::framework:
        return framework->getClassInfo(index, info);
    case Index::compatibility:
        // Copies only the first sizeof(PClassInfo) bytes of the stored PClassInfo2 into the
        // caller's smaller struct.
        std::memcpy(info, &compatibilityInfo, sizeof(PClassInfo));
        return kResultOk;
    case Index::none:
        break;
    }
    return kInvalidArgument;
}

tresult PLUGIN_API CompatibilityFactory::getClassInfo2(int32 index, PClassInfo2* info)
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

tresult PLUGIN_API CompatibilityFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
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

tresult PLUGIN_API CompatibilityFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (cid == nullptr || iid == nullptr || obj == nullptr)
        return kInvalidArgument;

    // Every other class id, unknown ones included, gets the framework's answer.
    if (!FUnknownPrivate::iidEqual(cid, compatibilityInfo.cid))
        return framework->createInstance(cid, iid, obj);

    // makeJson runs once per instance, so each instance carries JSON made at its creation.
    auto* instance = new CompatibilityClass(makeJson());
    const auto result = instance->queryInterface(iid, obj);
    // The answer and *obj are queryInterface's: kNoInterface and null for any iid but
    // IPluginCompatibility or FUnknown. Release then drops this function's own hold on the
    // instance.
    instance->release();
    return result;
}

tresult PLUGIN_API CompatibilityFactory::setHostContext(FUnknown* context)
{
    // The host context goes only to the framework factory; the compatibility class gets none.
    return framework->setHostContext(context);
}
} // namespace quorbell::vst3
