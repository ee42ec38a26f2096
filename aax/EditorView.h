#pragma once

#include "aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorbell::aax
{
// The plug-in's window inside a host's native window. The editor lives from open to close; every
// call, the destructor included, runs on the message thread.
class EditorView final
{
public:
    explicit EditorView(juce::AudioProcessor& processorToUse);
    ~EditorView();

    Result open(std::uintptr_t nativeParent);
    Result getSize(ViewSize& size) const;
    Result idle();
    Result close();

private:
    struct EditorDeleter
    {
        void operator()(juce::AudioProcessorEditor* editor) const;
    };

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor, EditorDeleter> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditorView)
};
} // namespace quorbell::aax
