// Sends pointer motion, button and key events through the X display connection JUCE already holds,
// using XTest, and reads the current cursor image back with XFixes. Each sender ends with XSync,
// so the server has handled the events before the caller pumps JUCE's message loop.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XDriver.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace kestrum::test::x
{
namespace
{
::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

void flush()
{
    XSync(display(), False);
}

KeySym keySymFor(char key)
{
    switch (key)
    {
    case '.':
        return XK_period;
    case '-':
        return XK_minus;
    case '\n':
        return XK_Return;
    default:
        // Keysyms for the digits are consecutive, so an offset from XK_0 picks the right one.
        return XK_0 + (KeySym)(key - '0');
    }
}
} // namespace

void moveTo(juce::Point<int> screenPosition)
{
    // Screen -1 means the screen the pointer is on; CurrentTime means no delay.
    XTestFakeMotionEvent(display(), -1, screenPosition.x, screenPosition.y, CurrentTime);
    flush();
}

void press(int button)
{
    XTestFakeButtonEvent(display(), (unsigned int)button, True, CurrentTime);
    flush();
}

void release(int button)
{
    XTestFakeButtonEvent(display(), (unsigned int)button, False, CurrentTime);
    flush();
}

void type(const char* keys)
{
    for (auto* key = keys; *key != 0; ++key)
    {
        const auto code = XKeysymToKeycode(display(), keySymFor(*key));
        // Each key is pressed and released at once; a single sync after the loop covers all of
        // them.
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
    }
    flush();
}

bool cursorIsHidden()
{
    int eventBase = 0, errorBase = 0, major = 2, minor = 0;
    if (!XFixesQueryExtension(display(), &eventBase, &errorBase))
        return false;
    // major and minor pass the client's version, 2.0, to the server before the cursor image is
    // requested.
    XFixesQueryVersion(display(), &major, &minor);

    flush();
    auto* image = XFixesGetCursorImage(display());
    if (image == nullptr)
        return false;

    bool hidden = true;
    // The cursor counts as hidden only if every pixel's alpha, the top byte of each ARGB value, is
    // zero.
    for (int i = 0; i < image->width * image->height; ++i)
        if (((image->pixels[i] >> 24) & 0xff) != 0)
            hidden = false;
    XFree(image);
    return hidden;
}
} // namespace kestrum::test::x
