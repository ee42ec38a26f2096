#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/MessagePump.h"
#include "common/XDriver.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ioctl.h>

namespace quorbell::test::x
{
namespace
{
::Display* juceDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// A connection of our own: reading from JUCE's would pull its events into Xlib's queue, where
// JUCE, which waits for its socket to become readable, would not see them.
::Display* display()
{
    static ::Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

// Whatever JUCE has asked of the server (cursor changes, pointer warps) must arrive before we
// act or look.
void syncWithJuce()
{
    if (auto* juceConnection = juceDisplay())
        XFlush(juceConnection);
    XSync(display(), False);
}

// Once the server has taken our input, JUCE's message loop runs until it has read every event
// waiting on its connection: the window has handled the input before the test goes on, so a
// window closed right after a click has seen its button released.
void deliver()
{
    XSync(display(), False);
    auto* juceConnection = juceDisplay();
    if (juceConnection == nullptr)
        return;

    pump(1);
    pumpUntil(
        [juceConnection]
        {
            int unread = 0;
            return ioctl(ConnectionNumber(juceConnection), FIONREAD, &unread) != 0 || unread == 0;
        });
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
        return XK_0 + (KeySym)(key - '0');
    }
}
} // namespace

bool isAvailable()
{
    auto* d = display();
    if (d == nullptr || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(d, &eventBase, &errorBase) &&
           XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor);
}

bool isViewable(const juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr || !isAvailable())
        return false;

    syncWithJuce();
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display(),
                                (::Window)(juce::pointer_sized_uint)peer->getNativeHandle(),
                                &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void moveTo(juce::Point<int> screenPosition)
{
    syncWithJuce();
    XTestFakeMotionEvent(display(), DefaultScreen(display()), screenPosition.x, screenPosition.y,
                         CurrentTime);
    deliver();
}

void moveBy(juce::Point<int> delta)
{
    syncWithJuce();
    XTestFakeRelativeMotionEvent(display(), delta.x, delta.y, CurrentTime);
    deliver();
}

void press(unsigned int button)
{
    syncWithJuce();
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    deliver();
}

void release(unsigned int button)
{
    syncWithJuce();
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    deliver();
}

void type(const char* keys)
{
    syncWithJuce();
    for (auto* key = keys; *key != 0; ++key)
    {
        const auto code = XKeysymToKeycode(display(), keySymFor(*key));
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
    }
    deliver();
}

ShownCursor shownCursor()
{
    if (!isAvailable())
        return ShownCursor::unknown;

    syncWithJuce();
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
    syncWithJuce();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return {rootX, rootY};
}
} // namespace quorbell::test::x
