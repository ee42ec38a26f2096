// Opens the Kestrum window on the X display, with the limiter working on a loud test signal, and
// keeps it open for the given number of milliseconds. Used to take the product screenshot:
//
//   xvfb-run -s "-screen 0 1280x1024x24" sh -c \
//       'kestrum_editor_preview 4000 & sleep 3; import -window root shot.png; wait'
//
// The window sits at the screen's top-left corner, so the editor is the region (0, 0, 800, 500).

#include "common/XServerPrimer.h"
#include "kestrum/KestrumAudioProcessor.h"

#include <cmath>

namespace
{
// Feeds the processor from the message thread: a 110 Hz tone, loud for the first second and
// softer after it, so the meter shows a lower bar under the peak it still holds.
class SignalFeeder final : public juce::Timer
{
public:
    explicit SignalFeeder(juce::AudioProcessor& p) : processor(p)
    {
        processor.prepareToPlay(sampleRate, blockSize);
        startTimer(10);
    }

    ~SignalFeeder() override { processor.releaseResources(); }

    void timerCallback() override
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        const auto level = blocks++ < 100 ? 1.0f : 0.75f;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = level * std::sin(phase);
            phase += juce::MathConstants<float>::twoPi * 110.0f / (float)sampleRate;
            buffer.setSample(0, i, value);
            buffer.setSample(1, i, value * 0.9f);
        }
        processor.processBlock(buffer, midi);
    }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;
    juce::AudioProcessor& processor;
    float phase = 0.0f;
    int blocks = 0;
};

void setParameter(KestrumAudioProcessor& processor, const juce::String& id, float decibels)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(decibels));
}
} // namespace

int main(int argc, char** argv)
{
    const auto milliseconds = argc > 1 ? juce::String(argv[1]).getIntValue() : 4000;

    quorbell::test::primeXServer();
    juce::ScopedJuceInitialiser_GUI juce;

    KestrumAudioProcessor processor;
    setParameter(processor, "inputGain", 5.0f);
    setParameter(processor, "outputGain", -0.3f);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);

    {
        SignalFeeder feeder(processor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }
    editor.reset();
    return 0;
}
