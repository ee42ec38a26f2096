/*
 * Keeps a top-level window on its own X connection and answers questions about it by asking the
 * server: its children from the window tree, whether the input focus leads to it, its pixels
 * through XGetImage, and points translated to the root. Mouse input goes through XTest, and each
 * input call syncs so the server has taken it before the call returns. The constructor blocks
 * until the window is mapped, so everything after it works on a shown window.
 */
#include "common/XHostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <stdexcept>

namespace quorbell::test
{
namespace
{
Display* asDisplay(void* display)
{
    return static_cast<Display*>(display);
}
} // namespace

XHostWindow::XHostWindow(int widthToUse, int heightToUse, std::uint32_t backgroundColour)
    : display(XOpenDisplay(nullptr)), window(0), width(widthToUse), height(heightToUse)
{
    if (display == nullptr)
        throw std::runtime_error("no X display");

    auto* x = asDisplay(display);
    const auto root = DefaultRootWindow(x);
    window = XCreateSimpleWindow(x, root, 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, backgroundColour);
    // Structure events are selected only so the constructor can wait for MapNotify below.
    XSelectInput(x, window, StructureNotifyMask);
    XMapWindow(x, window);

    XEvent event;
    // Blocks on the server, discarding other structure events until the map arrives.
    do
        XWindowEvent(x, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

XHostWindow::~XHostWindow()
{
    auto* x = asDisplay(display);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

std::uintptr_t XHostWindow::id() const
{
    return window;
}

std::vector<unsigned long> XHostWindow::childWindows() const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(asDisplay(display), window, &root, &parent, &children, &count);
    // Xlib's array is copied and then freed; with no children the result is empty.
    std::vector<unsigned long> result(children, children + count);
    if (children != nullptr)
        XFree(children);
    return result;
}

int XHostWindow::numChildWindows() const
{
    return static_cast<int>(childWindows().size());
}

bool XHostWindow::showsAChild() const
{
    const auto children = childWindows();
    return std::any_of(children.begin(), children.end(),
                       [this](unsigned long child)
                       {
                           XWindowAttributes attributes{};
                           // Viewable also requires every ancestor to be mapped, so a child of an
                           // unmapped window does not count.
                           return XGetWindowAttributes(asDisplay(display), child, &attributes) !=
                                      0 &&
                                  attributes.map_state == IsViewable;
                       });
}

bool XHostWindow::receivesKeys() const
{
    auto* x = asDisplay(display);
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(x, &focus, &revertTo);

    // With the focus on the pointer's root, keys go to the window under the pointer.
    if (focus == PointerRoot)
    {
        Window root = 0;
        Window child = 0;
        int rootX = 0, rootY = 0, localX = 0, localY = 0;
        unsigned int mask = 0;
        // The pointer must lie inside the window's own rectangle in its coordinates: with a width
        // of 400, localX 399 is inside and 400 is not.
        return XQueryPointer(x, window, &root, &child, &rootX, &rootY, &localX, &localY, &mask) &&
               localX >= 0 && localY >= 0 && localX < width && localY < height;
    }

    // Walks up from the focus window until this window; a window whose parent is the root is
    // top-level, and reaching one that is not this window ends the walk with false.
    while (focus != None && focus != window)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, focus, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        focus = parent == root ? None : parent;
    }
    return focus == window;
}

XHostWindow::ScreenPoint XHostWindow::toScreen(int localX, int localY) const
{
    auto* x = asDisplay(display);
    ScreenPoint point{0, 0};
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), localX, localY, &point.x, &point.y,
                          &child);
    return point;
}

std::vector<std::uint32_t> XHostWindow::capture() const
{
    auto* x = asDisplay(display);
    // Syncing first makes the server finish earlier requests before the pixels are read.
    XSync(x, False);
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (image == nullptr)
        return pixels;

    pixels.reserve(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, y) & 0xffffff));
    XDestroyImage(image);
    return pixels;
}

void XHostWindow::moveMouseTo(int localX, int localY) const
{
    auto* x = asDisplay(display);
    const auto screen = toScreen(localX, localY);
    // Screen -1 lets XTest move the pointer on the screen it is currently on.
    XTestFakeMotionEvent(x, -1, screen.x, screen.y, CurrentTime);
    XSync(x, False);
}

void XHostWindow::pressLeftButton() const
{
    // Button 1 is the left button; the sync makes the server take the press before returning.
    XTestFakeButtonEvent(asDisplay(display), 1, True, CurrentTime);
    XSync(asDisplay(display), False);
}

void XHostWindow::releaseLeftButton() const
{
    XTestFakeButtonEvent(asDisplay(display), 1, False, CurrentTime);
    XSync(asDisplay(display), False);
}
} // namespace quorbell::test
