#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A real pointer and keyboard on the X server the window tests run under: events made with XTest
// reach JUCE exactly as a user's would, and the pointer's shape and place are read back from the
// server. X11's headers clash with JUCE's names, so they stay in XDriver.cpp.
namespace quorbell::test::x
{
enum class ShownCursor
{
    visible,
    blank,
    unknown // no display, or the server lacks XFixes or XTest
};

bool isAvailable();

// Whether the server shows the desktop window: mapped, so that pointer and keys reach it. JUCE
// asks for the window at once, the server may take its time.
bool isViewable(const juce::Component& window);

void moveTo(juce::Point<int> screenPosition);
void moveBy(juce::Point<int> delta);

// X button numbers: 1 left, 2 middle, 3 right.
void press(unsigned int button);
void release(unsigned int button);

// Presses and releases each key in turn: digits, '.', '-' and '\n' for Return.
void type(const char* keys);

ShownCursor shownCursor();
juce::Point<int> position();
} // namespace quorbell::test::x
