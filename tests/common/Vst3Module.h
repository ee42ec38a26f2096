#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <vector>

namespace quorbell::test
{
// A VST 3 module loaded the way a Linux host loads it when it scans: the bundle's library
// (Contents/x86_64-linux/<bundle name>.so) opened, ModuleEntry called and the factory taken; at
// the end the factory released, ModuleExit called and the library closed.
class Vst3Module
{
public:
    explicit Vst3Module(const juce::File& bundle);
    ~Vst3Module();

    // Ends the module's life before the object's; returns ModuleExit's answer (false when the
    // module was never entered).
    bool close();

    // A new reference to the module's factory, as a host gets it from the entry point.
    Steinberg::IPluginFactory* askForFactory() const;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Vst3Module)
};

// What a host lists of a factory: its own information and every class's IPluginFactory2
// information, in the factory's order. Each call the factory refuses is a test failure, and the
// listing stops there.
struct Vst3FactoryListing
{
    Steinberg::PFactoryInfo info{};
    std::vector<Steinberg::PClassInfo2> classes;
};

Vst3FactoryListing listFactory(Steinberg::IPluginFactory& factory);

// The factory's own fields as a host shows them: our vendor name, the plug-in's web address and
// e-mail, texts in UTF-16.
void expectFactoryInfo(const Steinberg::PFactoryInfo& info, const char* url, const char* email);
} // namespace quorbell::test
