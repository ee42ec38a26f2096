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
::Display* display()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}
} // namespace

bool isAvailable()
{
    auto* d = display();
    if (d == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(d, &eventBase, &errorBase) &&
           XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor);
}

void moveTo(juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent(display(), DefaultScreen(display()), screenPosition.x, screenPosition.y,
                         CurrentTime);
    XSync(display(), False);
}

void moveBy(juce::Point<int> delta)
{
    XTestFakeRelativeMotionEvent(display(), delta.x, delta.y, CurrentTime);
    XSync(display(), False);
}

void press(unsigned int button)
{
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    XSync(display(), False);
}

void release(unsigned int button)
{
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    XSync(display(), False);
}

ShownCursor shownCursor()
{
    if (!isAvailable())
        return ShownCursor::unknown;

    XSync(display(), False);
    auto* image = XFixesGetCursorImage(display());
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
    XSync(display(), False);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return {rootX, rootY};
}
} // namespace ondrel::test::xmouse
