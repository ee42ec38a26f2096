#pragma once

namespace quorbell::test
{
// A bare Xvfb has not interned the window-manager atoms yet, and JUCE's first window then makes
// Xlib end the process. Interning them on a connection held for the whole run avoids that.
// Does nothing when no display is set.
void primeXServer();
} // namespace quorbell::test
