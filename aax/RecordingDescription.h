/*
 * Declares an EffectDescription that records instead of acting. Each override stores its argument
 * in a public field, so once a library has described itself, a caller can read the whole
 * description back. Single values start as zero or empty, and each list grows by one entry per add
 * call.
 */
#pragma once

#include "aax/AaxInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorbell::aax
{
// The host side of registration: keeps everything a library describes, in the order it came.
class RecordingDescription final : public EffectDescription
{
public:
    // One addMidiNode call, with its name already copied out of the caller's string.
    struct MidiNode
    {
        MidiNodeDirection direction;
        std::string name;
    };

    // One addMeter call: the id as given and a copied name.
    struct Meter
    {
        std::uint32_t id;
        std::string name;
    };

    void setEffectIdentifier(const char* identifier) override;
    void setManufacturerName(const char* name) override;
    void addPackageName(const char* name) override;
    void setPackageVersion(std::uint32_t version) override;
    void setCategory(std::uint32_t categoryBits) override;
    void addEffectName(const char* name) override;
    void addMidiNode(MidiNodeDirection direction, const char* name) override;
    void addMeter(std::uint32_t meterId, const char* name) override;
    void addComponent(const ComponentDescription& component) override;

    std::string effectIdentifier;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    // Stays zero until setPackageVersion is called, so an unset version cannot be told from an
    // explicit zero.
    std::uint32_t packageVersion = 0;
    // Kept as the raw bits passed in; nothing here splits them into categories.
    std::uint32_t categoryBits = 0;
    std::vector<std::string> effectNames;
    std::vector<MidiNode> midiNodes;
    std::vector<Meter> meters;
    std::vector<ComponentDescription> components;
};
} // namespace quorbell::aax
