#pragma once

namespace quorbell::test
{
// A built VST 3 module as the process tests play it through the SDK's interfaces. A test that
// includes this names all three modules (quorbell_add_test's VST3 Sorvane Kestrum Ondrel).
struct BundleCase
{
    const char* name;
    const char* bundle;
    // A host parameter whose value changes the sound, and two values for it: `early` sounds apart
    // from the default, and `late` sounds apart from `early`.
    const char* parameter;
    double early;
    double late;
    // Peak of the test signal: Sorvane's is driven past full scale so that its bypass is heard
    // in mono too, where a quiet signal passes its clipper unchanged.
    float peak;
    // Largest difference two correct runs may show: each instance draws its own noise, which the
    // bundles do not let a host seed. Sorvane's hiss is 1.5849e-5 times a pink value whose filter
    // sums stay below 7.6 in magnitude, so two runs differ by less than 2.5e-4 (the output clamp
    // only narrows that). Kestrum's dither is a step or two of 24 bits through its oversampling
    // filters; Ondrel's, below 2^-22, goes through a ±9 dB peak whose impulse response sums to
    // less than 3.7: under 2e-6 either way, with the float rounding the noise shifts. A parameter
    // change heard where it should not be moves the level by several dB.
    float bound;
};

inline const BundleCase bundleCases[] = {
    {"Sorvane", SORVANE_VST3_PATH, "Bypass", 1.0, 0.0, 1.2f, 2.5e-4f},
    {"Kestrum", KESTRUM_VST3_PATH, "Output Gain", 0.5, 0.25, 0.3f, 1.0e-5f},
    {"Ondrel", ONDREL_VST3_PATH, "High-Mid", 1.0, 0.0, 0.3f, 1.0e-5f},
};
} // namespace quorbell::test
