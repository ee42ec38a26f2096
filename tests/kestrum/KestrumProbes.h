/*
 * Gives tests read and write access to private state of ReleaseTimeAnalyser and
 * KestrumAudioProcessor through static functions on two probe structs, which can only reach those
 * members if the two classes grant them access.
 */
#pragma once

// Test-side access to the processor's and the analyser's private state.
#include "kestrum/KestrumAudioProcessor.h"
#include "kestrum/ReleaseTimeAnalyser.h"

struct ReleaseTimeAnalyserProbe
{
    static float slope(const ReleaseTimeAnalyser& a) { return a.slope; }
    static float meanSquaredStep(const ReleaseTimeAnalyser& a) { return a.meanSquaredStep; }
    static int writeIndex(const ReleaseTimeAnalyser& a) { return a.writeIndex; }
    // Writes the analyser's fields directly, without going through its sample input.
    static void set(ReleaseTimeAnalyser& a, float slope, float meanSquaredStep)
    {
        a.slope = slope;
        a.meanSquaredStep = meanSquaredStep;
    }
};

struct KestrumProcessorProbe
{
    // Each call advances the chosen engine, so a reference that calls this must draw in the same
    // order per channel as the processor to get the same dither.
    static float dither(KestrumAudioProcessor& p, float sample, int engine)
    {
        return p.ditherSample(sample, engine);
    }
    static std::mt19937& engine(KestrumAudioProcessor& p, int index)
    {
        return p.ditherEngines[static_cast<size_t>(index)];
    }
    // Seeding both engines before any processing makes two processors, or a processor and the
    // reference, dither alike; engine 0 serves channel 0 and mono.
    static void seed(KestrumAudioProcessor& p, unsigned seed0, unsigned seed1)
    {
        p.ditherEngines[0].seed(seed0);
        p.ditherEngines[1].seed(seed1);
    }
    static const ReleaseTimeAnalyser& analyser(const KestrumAudioProcessor& p, int index)
    {
        return p.releaseAnalysers[static_cast<size_t>(index)];
    }
    static float releaseCoefficient(const KestrumAudioProcessor& p) { return p.releaseCoefficient; }
    // midGain, sideGain, leftGain, rightGain
    static std::array<float, 4> envelopes(const KestrumAudioProcessor& p)
    {
        return {p.midGain, p.sideGain, p.leftGain, p.rightGain};
    }
};
