#pragma once

#include <juce_graphics/juce_graphics.h>

// A real mouse on the X server the tests run under: events made with XTest reach JUCE exactly as
// a user's would, and the pointer's shape and place are read back from the server. Everything
// goes through JUCE's own display connection so that it is ordered with JUCE's requests.
namespace ondrel::test::xmouse
{
enum class ShownCursor
{
    visible,
    blank,
    unknown // no display, or the server lacks XFixes or XTest
};

bool isAvailable();

void moveTo(juce::Point<int> screenPosition);
void moveBy(juce::Point<int> delta);

// X button numbers: 1 left, 2 middle, 3 right.
void press(unsigned int button);
void release(unsigned int button);

ShownCursor shownCursor();
juce::Point<int> position();
} // namespace ondrel::test::xmouse
