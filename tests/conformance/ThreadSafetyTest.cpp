// Drives one plug-in from three threads at once, as a host does: its audio thread processes
// blocks, another thread saves and loads states, and the message thread opens, paints, turns and
// closes editors. Built under ThreadSanitizer, any data race fails the run; in every build a
// deadlock, a non-finite output or a state that does not load back fails it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto runTime = std::chrono::seconds(3);
// Generous, for sanitizer builds on a loaded machine: a thread that has not stopped by then is
// stuck.
constexpr auto stopTimeout = std::chrono::seconds(60);

std::vector<juce::Slider*> slidersOf(juce::Component& component)
{
    std::vector<juce::Slider*> sliders;
    for (auto* child : component.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
            sliders.push_back(slider);
        for (auto* inner : slidersOf(*child))
            sliders.push_back(inner);
    }
    return sliders;
}

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(channel, i)))
                return false;
    return true;
}

struct Counts
{
    int blocks = 0;
    int nonFiniteBlocks = 0;
    int stateLoads = 0;
    int unreadableStates = 0;
    int editors = 0;
};

TEST(ThreadSafety, AudioStateAndEditorThreadsRunTogether)
{
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);

    std::atomic<bool> running{true};
    Counts counts;

    auto audio =
        std::async(std::launch::async,
                   [&]
                   {
                       juce::AudioBuffer<float> buffer(2, blockSize);
                       juce::MidiBuffer midi;
                       float phase = 0.0f;
                       while (running.load())
                       {
                           for (int i = 0; i < blockSize; ++i, phase += 0.0575f)
                               for (int channel = 0; channel < 2; ++channel)
                                   buffer.setSample(channel, i, 0.99f * std::sin(phase + channel));
                           {
                               // The wrappers hold the callback lock around every block.
                               const juce::ScopedLock lock(processor->getCallbackLock());
                               processor->processBlock(buffer, midi);
                           }
                           ++counts.blocks;
                           if (!allFinite(buffer))
                               ++counts.nonFiniteBlocks;
                       }
                   });

    auto states =
        std::async(std::launch::async,
                   [&]
                   {
                       juce::MemoryBlock previous;
                       processor->getStateInformation(previous);
                       while (running.load())
                       {
                           juce::MemoryBlock saved;
                           processor->getStateInformation(saved);
                           if (juce::AudioProcessor::getXmlFromBinary(
                                   saved.getData(), static_cast<int>(saved.getSize())) == nullptr)
                               ++counts.unreadableStates;
                           processor->setStateInformation(previous.getData(),
                                                          static_cast<int>(previous.getSize()));
                           previous = saved;
                           ++counts.stateLoads;
                       }
                   });

    juce::Random random(1234);
    const auto end = std::chrono::steady_clock::now() + runTime;
    while (std::chrono::steady_clock::now() < end)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(0);
        editor->setVisible(true);
        for (int turn = 0; turn < 10; ++turn)
        {
            for (auto* slider : slidersOf(*editor))
                slider->setValue(slider->getMinimum() +
                                     random.nextDouble() *
                                         (slider->getMaximum() - slider->getMinimum()),
                                 juce::sendNotificationSync);
            editor->createComponentSnapshot(editor->getLocalBounds());
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        editor.reset();
        ++counts.editors;
    }

    running.store(false);
    const auto audioStopped = audio.wait_for(stopTimeout) == std::future_status::ready;
    const auto statesStopped = states.wait_for(stopTimeout) == std::future_status::ready;
    if (!audioStopped || !statesStopped)
    {
        ADD_FAILURE() << "a thread did not stop: deadlock";
        std::abort();
    }

    RecordProperty("blocks", counts.blocks);
    RecordProperty("stateLoads", counts.stateLoads);
    RecordProperty("editors", counts.editors);
    EXPECT_GT(counts.blocks, 0);
    EXPECT_GT(counts.stateLoads, 0);
    EXPECT_GT(counts.editors, 0);
    EXPECT_EQ(counts.nonFiniteBlocks, 0);
    EXPECT_EQ(counts.unreadableStates, 0);
    processor->releaseResources();
}
} // namespace
