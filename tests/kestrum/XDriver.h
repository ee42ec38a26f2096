#pragma once

#include <juce_graphics/juce_graphics.h>

// Real X input for the window tests, sent through JUCE's own display connection with XTest,
// and the shown cursor read back with XFixes. X11's headers clash with JUCE's names, so they
// stay in XDriver.cpp.
namespace kestrum::test::x
{
void moveTo(juce::Point<int> screenPosition);
void press(int button); // 1 left, 2 middle, 3 right
void release(int button);
void type(const char* keys); // digits, '.', '-' and '\n' for Return
bool cursorIsHidden();
} // namespace kestrum::test::x
