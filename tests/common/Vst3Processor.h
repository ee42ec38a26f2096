#pragma once

#include "common/HostParameterChanges.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
class IAudioProcessor;
class IComponent;
class IEditController;
struct ProcessData;
} // namespace Steinberg::Vst

namespace quorbell::test
{
// A VST 3 module's audio component driven as a host drives it through the SDK's interfaces: made
// through the module's factory with its edit controller (connected both ways), the main buses set
// to `numChannels` channels each way, set up for 32-bit blocks of at most `maxBlock` samples,
// activated and processing. With a `maxBlock` of 0 the host skips the setup, and the component
// keeps the framework's defaults (blocks of 1024 samples at 44.1 kHz); a host that starts
// `setUpOnly` stops after the setup, never activating the component. Blocks go through
// IAudioProcessor::process with separate input and output buffers and the host's parameter changes.
class Vst3Processor
{
public:
    using Channels = std::vector<std::vector<float>>;

    enum class Start
    {
        processing,
        setUpOnly
    };

    Vst3Processor(const std::string& bundlePath, int numChannels, int maxBlock, double sampleRate,
                  Start start = Start::processing);
    ~Vst3Processor();

    Vst3Processor(const Vst3Processor&) = delete;
    Vst3Processor& operator=(const Vst3Processor&) = delete;

    // Empty when the component is processing, otherwise the first step that failed.
    const std::string& error() const;

    // The ID the edit controller lists for the parameter titled `title`.
    std::optional<unsigned> parameterId(const std::string& title) const;

    // Samples [start, start + length) of `input` as one block, the result into the same samples
    // of `output` (both one vector per channel); `points` have offsets relative to the block.
    // The host's transport plays, with the block at project time `start`. Gives process()'s
    // answer.
    int process(const Channels& input, Channels& output, int start, int length,
                const std::vector<ParameterPoint>& points);

    // A call as the host built it, however it breaks the rules; gives process()'s answer.
    int process(Steinberg::Vst::ProcessData& data);

    // setupProcessing for 32-bit blocks of at most `maxBlock` samples at the host's rate, whatever
    // the component's state; gives its answer.
    int setup(int maxBlock);

    // Stops processing and deactivates the component, as a host does before a new setup.
    void deactivate();

    // Activates the component and starts processing; gives whether both were accepted.
    bool activate();

    // For calls a test makes itself; valid when error() is empty, for as long as this object
    // lives. Activation goes through activate() and deactivate().
    Steinberg::Vst::IComponent& component();
    Steinberg::Vst::IAudioProcessor& processor();
    Steinberg::Vst::IEditController& controller();

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded;
};

// `numChannels` channels of `length` samples at `sampleRate`: a low and a high sine, the low one
// shifted in phase from channel to channel, peaking near `peak`.
Vst3Processor::Channels testSignal(int numChannels, int length, float peak, double sampleRate);

// The largest difference between two outputs' samples.
float largestDifference(const Vst3Processor::Channels& a, const Vst3Processor::Channels& b);
} // namespace quorbell::test
