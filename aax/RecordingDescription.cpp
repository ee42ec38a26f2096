/*
 * Records what a library says about itself during registration. Each set call overwrites one
 * field, so a second call replaces the first. Each add call appends, keeping duplicates and the
 * order the calls came in. Every text argument goes through copyOf, so a null pointer becomes an
 * empty string and nothing stored points into the caller's buffer.
 */
#include "aax/RecordingDescription.h"

namespace quorbell::aax
{
namespace
{
// A library may hand over a null string; it is kept as an empty one.
std::string copyOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

void RecordingDescription::setEffectIdentifier(const char* identifier)
{
    effectIdentifier = copyOf(identifier);
}

void RecordingDescription::setManufacturerName(const char* name)
{
    manufacturerName = copyOf(name);
}

void RecordingDescription::addPackageName(const char* name)
{
    packageNames.push_back(copyOf(name));
}

void RecordingDescription::setPackageVersion(std::uint32_t version)
{
    packageVersion = version;
}

void RecordingDescription::setCategory(std::uint32_t bits)
{
    categoryBits = bits;
}

void RecordingDescription::addEffectName(const char* name)
{
    effectNames.push_back(copyOf(name));
}

void RecordingDescription::addMidiNode(MidiNodeDirection direction, const char* name)
{
    // Aggregate initialisation in field order: direction first, then the copied name.
    midiNodes.push_back({direction, copyOf(name)});
}

void RecordingDescription::addMeter(std::uint32_t meterId, const char* name)
{
    meters.push_back({meterId, copyOf(name)});
}

void RecordingDescription::addComponent(const ComponentDescription& component)
{
    // The description is copied into the vector by value.
    components.push_back(component);
}
} // namespace quorbell::aax
