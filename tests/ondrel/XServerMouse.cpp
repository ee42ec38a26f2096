// Kept apart from the tests: the X headers define names that clash with JUCE's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XServerMouse.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace ondrel::test::xmouse
{
namespace
{
// A connection of our own: reading from JUCE's would pull its events into Xlib's queue, where
// JUCE, which waits for its socket to become readable, would not see them.
::Display* mouseDisplay()
{
    static ::Display* const display = XOpenDisplay(nullptr);
    return display;
}

// Whatever JUCE has asked of the server (cursor changes, pointer warps) must arrive before we
// look.
void syncWithJuce()
{
    if (auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay())
        XFlush(juceDisplay);
    XSync(mouseDisplay(), False);
}
} // namespace

bool isAvailable()
{
    auto* d = mouseDisplay();
    if (d == nullptr || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(d, &eventBase, &errorBase) &&
           XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor);
}

void moveTo(juce::Point<int> screenPosition)
{
    syncWithJuce();
    XTestFakeMotionEvent(mouseDisplay(), DefaultScreen(mouseDisplay()), screenPosition.x,
                         screenPosition.y, CurrentTime);
    XSync(mouseDisplay(), False);
}

void moveBy(juce::Point<int> delta)
{
    syncWithJuce();
    XTestFakeRelativeMotionEvent(mouseDisplay(), delta.x, delta.y, CurrentTime);
    XSync(mouseDisplay(), False);
}

void press(unsigned int button)
{
    syncWithJuce();
    XTestFakeButtonEvent(mouseDisplay(), button, True, CurrentTime);
    XSync(mouseDisplay(), False);
}

void release(unsigned int button)
{
    syncWithJuce();
    XTestFakeButtonEvent(mouseDisplay(), button, False, CurrentTime);
    XSync(mouseDisplay(), False);
}

ShownCursor shownCursor()
{
    if (!isAvailable())
        return ShownCursor::unknown;

    syncWithJuce();
    auto* image = XFixesGetCursorImage(mouseDisplay());
    if (image == nullptr)
        return ShownCursor::unknown;

    auto result = ShownCursor::blank;
    for (int i = 0; i < image->width * image->height; ++i)
        if (((image->pixels[i] >> 24) & 0xff) != 0)
            result = ShownCursor::visible;

    XFree(image);
    return result;
}

juce::Point<int> position()
{
    syncWithJuce();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(mouseDisplay(), DefaultRootWindow(mouseDisplay()), &root, &child, &rootX, &rootY,
                  &windowX, &windowY, &mask);
    return {rootX, rootY};
}
} // namespace ondrel::test::xmouse
