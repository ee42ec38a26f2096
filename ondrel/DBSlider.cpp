#include "ondrel/DBSlider.h"

namespace
{
// The pointer belongs to the desktop's main mouse source whichever source sent the event, so the
// hiding goes through that one for every button.
juce::MouseInputSource mainMouseSource()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}
} // namespace

DBSlider::DBSlider() = default;

DBSlider::~DBSlider() = default;

// Leaving the knob never touches the pointer, not even in the middle of a drag.
void DBSlider::mouseExit(const juce::MouseEvent& event)
{
    juce::Slider::mouseExit(event);
}

void DBSlider::mouseDown(const juce::MouseEvent& event)
{
    isDragging = true;
    // Unbounded movement hides the pointer by itself and keeps the framework from bringing it
    // back between drag steps.
    mainMouseSource().enableUnboundedMouseMovement(true);
    startTimer(50);
    juce::Slider::mouseDown(event);
}

void DBSlider::mouseDrag(const juce::MouseEvent& event)
{
    juce::Slider::mouseDrag(event);

    if (isDragging)
        mainMouseSource().hideCursor();
}

void DBSlider::mouseUp(const juce::MouseEvent& event)
{
    isDragging = false;
    stopTimer();
    mainMouseSource().enableUnboundedMouseMovement(false);
    mainMouseSource().revealCursor();
    juce::Slider::mouseUp(event);
}

// Held still, no drag events arrive; the timer keeps the pointer hidden meanwhile.
void DBSlider::timerCallback()
{
    if (isDragging)
        mainMouseSource().hideCursor();
}
