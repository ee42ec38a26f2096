#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Damaged and hostile component states for each of our VST 3 modules: the plug-in's block and the
// framework's trailer, as a host hands them to IComponent::setState.
namespace quorbell::test
{
// A plug-in and a state document for it: `open` starts the root element and sets one marked
// setting away from its default, `close` ends the root. The marked setting is read back from the
// block the plug-in saves. `keepsWhatItLoads`: the plug-in writes back at its next save
// everything its document held, with every setting it has; `attributesSaved` is how many
// attributes its save of the bare document holds.
struct PluginUnderTest
{
    const char* name;
    const char* bundle;
    std::string open;
    std::string close;
    std::function<double(const juce::XmlElement&)> markedSetting;
    double loaded;
    double initial;
    bool keepsWhatItLoads;
    int attributesSaved;
};

// The three modules; needs SORVANE_VST3_PATH, KESTRUM_VST3_PATH and ONDREL_VST3_PATH.
const std::vector<PluginUnderTest>& pluginsUnderTest();

// The parts of the trailer the framework's wrapper writes after the plug-in's block: eight zero
// bytes, its value tree, the tree's size (64 bits, little-endian), the marker.
struct Trailer
{
    std::string placeholder = std::string(8, '\0');
    std::string tree;
    std::uint64_t size = 0;
    std::string marker = "JUCEPrivateData";

    std::string bytes() const;
};

// The framework's trailer as it writes it, taken from a component's saved state.
Trailer writtenTrailer(const std::string& state);

// The wrapper's tree: type "JUCEPrivateData", `properties` properties of which the first is
// "Bypass", then `children` children. The counts take four bytes each, which the framework's
// reader takes as well as its writer's shortest form.
std::string privateTree(std::uint32_t properties, std::uint32_t children, bool bypass = false);

// The wrapper's tree with `count` further properties after "Bypass", each with a name of its own
// and no value.
std::string privateTreeWithEmptyProperties(std::size_t count, bool bypass = false);

Trailer withTree(Trailer trailer, std::string tree);

// The plug-in's document with `inner` inside its root, as a binary XML block, then `trailer`.
std::string withTrailer(const PluginUnderTest& plugin, const std::string& inner,
                        const Trailer& trailer);

// Whether the plug-in's settings load from a state; otherwise they stay untouched.
enum class Outcome
{
    loads,
    refused,
    // Loads into a plug-in that keeps only its settings; refused by one that keeps what it loads,
    // whose next save would be too large to load again.
    loadsUnlessKept
};

// A component state made from the plug-in and the framework's own trailer, and what loading it
// does.
struct StateCase
{
    const char* name;
    std::function<std::string(const PluginUnderTest&, const Trailer&)> state;
    Outcome outcome;

    bool loadsInto(const PluginUnderTest& plugin) const;
};

const std::vector<StateCase>& hostileStates();

// The plug-in's block at the start of a component state, parsed.
std::unique_ptr<juce::XmlElement> pluginXml(const std::string& state);
} // namespace quorbell::test
