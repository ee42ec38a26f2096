#include "common/XHostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
    XSelectInput(x, window, StructureNotifyMask);
    XMapWindow(x, window);

    XEvent event;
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

int XHostWindow::numChildWindows() const
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(asDisplay(display), window, &root, &parent, &children, &count);
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

std::vector<std::uint32_t> XHostWindow::capture() const
{
    auto* x = asDisplay(display);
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
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), localX, localY, &screenX, &screenY,
                          &child);
    XTestFakeMotionEvent(x, -1, screenX, screenY, CurrentTime);
    XSync(x, False);
}

void XHostWindow::pressLeftButton() const
{
    XTestFakeButtonEvent(asDisplay(display), 1, True, CurrentTime);
    XSync(asDisplay(display), False);
}

void XHostWindow::releaseLeftButton() const
{
    XTestFakeButtonEvent(asDisplay(display), 1, False, CurrentTime);
    XSync(asDisplay(display), False);
}
} // namespace quorbell::test
