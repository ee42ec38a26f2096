/*
 * Sends synthetic pointer motion and left-button events through XTest, over one display connection
 * opened on first use.
 */
#include "XTestMouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quorbell::test
{
namespace
{
Display* display()
{
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}
} // namespace

bool xTestAvailable()
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return display() != nullptr &&
           XTestQueryExtension(display(), &eventBase, &errorBase, &major, &minor) != 0;
}

void xTestMoveTo(int screenX, int screenY)
{
    // Screen -1 means the current screen; XSync makes the server handle the event before
    // returning.
    XTestFakeMotionEvent(display(), -1, screenX, screenY, CurrentTime);
    XSync(display(), False);
}

void xTestLeftButton(bool down)
{
    XTestFakeButtonEvent(display(), 1, down ? True : False, CurrentTime);
    XSync(display(), False);
}
} // namespace quorbell::test
