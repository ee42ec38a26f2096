#pragma once

// An editor's repaints as the Linux window peer handles them, without a display: the areas the
// editor asks to repaint are collected, then cleared in a software image the size of the window
// and painted in one pass clipped to them, with JUCE's software renderer. Header-only, so that
// the benchmarks can use it too.
#include <juce_gui_basics/juce_gui_basics.h>

namespace quorbell::test
{
class WindowRepaints final : public juce::Component
{
public:
    // The editor becomes this component's only child; a parent's cached image hears of every
    // area a child repaints, and this one only writes them down.
    explicit WindowRepaints(juce::Component& editor)
        : editor(editor), window(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true)
    {
        setSize(editor.getWidth(), editor.getHeight());
        addAndMakeVisible(editor);
        setVisible(true);
        setCachedComponentImage(recorder = new Recorder(getLocalBounds()));
        recorder->asked.clear();
    }

    ~WindowRepaints() override { setCachedComponentImage(nullptr); }

    void askForWholeWindow() { recorder->asked = getLocalBounds(); }

    // Paints what was asked for since the last call into the window and returns those areas.
    juce::RectangleList<int> paintAsked()
    {
        const auto asked = recorder->asked;
        recorder->asked.clear();
        paint(editor, window, asked);
        return asked;
    }

    const juce::Image& image() const { return window; }

    static void paint(juce::Component& editor, juce::Image& image,
                      const juce::RectangleList<int>& areas)
    {
        for (const auto& area : areas)
            image.clear(area);
        juce::LowLevelGraphicsSoftwareRenderer context(image, {}, areas);
        juce::Graphics g(context);
        editor.paintEntireComponent(g, true);
    }

    static juce::Image paintWhole(juce::Component& editor)
    {
        juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        paint(editor, image, editor.getLocalBounds());
        return image;
    }

private:
    struct Recorder final : juce::CachedComponentImage
    {
        explicit Recorder(juce::Rectangle<int> bounds) : bounds(bounds) {}

        void paint(juce::Graphics&) override {}
        bool invalidateAll() override
        {
            asked = bounds;
            return true;
        }
        bool invalidate(const juce::Rectangle<int>& area) override
        {
            asked.add(area);
            return true;
        }
        void releaseResources() override {}

        const juce::Rectangle<int> bounds;
        juce::RectangleList<int> asked;
    };

    juce::Component& editor;
    juce::Image window;
    Recorder* recorder = nullptr;
};
} // namespace quorbell::test
