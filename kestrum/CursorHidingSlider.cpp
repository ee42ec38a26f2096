#include "kestrum/CursorHidingSlider.h"

std::set<juce::Component*> cursorHiddenComponents;

void setCursorHidden(juce::Component* component, bool hidden)
{
    if (hidden)
        cursorHiddenComponents.insert(component);
    else
        cursorHiddenComponents.erase(component);
}

void hideMouseCursor()
{
    juce::Desktop::getInstance().getMainMouseSource().hideCursor();
}

// A knob destroyed mid-drag (the host closes the window) never sees its mouseUp; its entry must
// go, or a component later built at the same address would count as hidden.
CursorHidingSlider::~CursorHidingSlider()
{
    if (cursorHidden)
        setCursorHidden(this, false);
}

void CursorHidingSlider::mouseMove(const juce::MouseEvent& e)
{
    if (cursorHidden)
        hideMouseCursor();
    juce::Slider::mouseMove(e);
}

void CursorHidingSlider::mouseEnter(const juce::MouseEvent& e)
{
    if (cursorHidden)
        hideMouseCursor();
    juce::Slider::mouseEnter(e);
}

void CursorHidingSlider::mouseExit(const juce::MouseEvent& e)
{
    if (cursorHidden)
        hideMouseCursor();
    juce::Slider::mouseExit(e);
}

void CursorHidingSlider::mouseDown(const juce::MouseEvent& e)
{
    cursorHidden = true;
    setCursorHidden(this, true);
    hideMouseCursor();
    juce::Slider::mouseDown(e);
}

void CursorHidingSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (cursorHidden)
        hideMouseCursor();
    juce::Slider::mouseDrag(e);
}

// The knob leaves the set before the reveal, so the reveal asks the look-and-feel for the
// knob's ordinary cursor.
void CursorHidingSlider::mouseUp(const juce::MouseEvent& e)
{
    cursorHidden = false;
    setCursorHidden(this, false);
    juce::Desktop::getInstance().getMainMouseSource().revealCursor();
    juce::Slider::mouseUp(e);
}
