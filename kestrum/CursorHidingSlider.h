#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

// Knobs whose button is held right now. The knobs' look-and-feel answers "no cursor" for every
// component in here, so the framework's own cursor updates during a drag keep the pointer
// hidden. One set for the whole module, message thread only.
extern std::set<juce::Component*> cursorHiddenComponents;

void setCursorHidden(juce::Component* component, bool hidden);
void hideMouseCursor();

// A slider that hides the mouse pointer from the moment any button goes down on it until the
// button is released.
class CursorHidingSlider final : public juce::Slider
{
public:
    CursorHidingSlider() = default;
    ~CursorHidingSlider() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool cursorHidden = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CursorHidingSlider)
};
