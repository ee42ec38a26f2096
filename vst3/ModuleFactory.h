#pragma once

#include "PluginCompatibility.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#include <atomic>
#include <string>

namespace quorbell::vst3
{
// The module's compatibility class: answers the host's compatibility query with the JSON text it
// is given.
class CompatibilityClass final : public Steinberg::IPluginCompatibility
{
public:
    explicit CompatibilityClass(std::string json);
    virtual ~CompatibilityClass() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) override;

private:
    std::atomic<Steinberg::uint32> refCount{1};
    const std::string json;
};

// The module's class factory: lists the framework factory's classes unchanged, then, where the
// module has one, the compatibility class. It creates the audio component through `makeComponent`
// and the edit controller through `makeController` (the framework's, with the host's calls
// checked), and the compatibility class, whose JSON text comes from `makeJson` at creation.
class ModuleFactory final : public Steinberg::IPluginFactory3
{
public:
    using FrameworkFunction = Steinberg::IPluginFactory* (*)();
    using InstanceFunction = Steinberg::FUnknown* (*)(Steinberg::FUnknown* hostContext);
    using JsonFunction = std::string (*)();

    struct Classes
    {
        Steinberg::TUID componentCid;
        InstanceFunction makeComponent;
        Steinberg::TUID controllerCid;
        InstanceFunction makeController;
        // Null where the module has no compatibility class.
        const Steinberg::PClassInfo2* compatibilityInfo;
        JsonFunction makeJson;
    };

    // The module's one factory, as hosts expect from GetPluginFactory: made on the first call
    // around the factory that `makeFramework` returns, and shared, with a new reference, by later
    // calls until the host has released it.
    static Steinberg::IPluginFactory* get(FrameworkFunction makeFramework, const Classes& classes);

    // Takes over the caller's reference to `framework`.
    ModuleFactory(Steinberg::IPluginFactory3* framework, const Classes& classes);
    virtual ~ModuleFactory();

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                               Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    enum class Index
    {
        framework,
        compatibility,
        none
    };

    // Where a class index of this factory points. The framework's factory does not check its
    // indices, so only the ones it owns are passed on.
    Index locate(Steinberg::int32 index);

    std::atomic<Steinberg::uint32> refCount{1};
    Steinberg::IPluginFactory3* const framework;
    Steinberg::TUID componentCid;
    const InstanceFunction makeComponent;
    Steinberg::TUID controllerCid;
    const InstanceFunction makeController;
    const bool hasCompatibilityClass;
    Steinberg::PClassInfo2 compatibilityInfo;
    Steinberg::PClassInfoW compatibilityInfoW;
    const JsonFunction makeJson;
    Steinberg::IPtr<Steinberg::FUnknown> hostContext;
};
} // namespace quorbell::vst3
