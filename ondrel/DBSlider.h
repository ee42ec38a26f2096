#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A knob that hides the pointer for as long as a mouse button is held on it, and lets the drag go
// on past the edges of the screen.
class DBSlider final : public juce::Slider, public juce::Timer
{
public:
    DBSlider();
    ~DBSlider() override;

    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    void timerCallback() override;

private:
    bool isDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DBSlider)
};
