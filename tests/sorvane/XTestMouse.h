#pragma once

// Real pointer events through the X server's XTest extension, on a connection of their own.
// Kept apart from JUCE code because the X headers clash with JUCE names.
namespace quorbell::test
{
bool xTestAvailable();
void xTestMoveTo(int screenX, int screenY);
void xTestLeftButton(bool down);
} // namespace quorbell::test
