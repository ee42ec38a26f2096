#pragma once

#include <cstdint>
#include <vector>

namespace quorbell::test
{
// A host's top-level X window that plug-in views are opened into, on a display connection of
// its own, with real mouse input through XTest. X11's headers clash with the framework's names,
// so they stay in XHostWindow.cpp.
class XHostWindow
{
public:
    // Shown at the screen's top-left corner, filled with the given 0xRRGGBB colour.
    XHostWindow(int width, int height, std::uint32_t backgroundColour);
    ~XHostWindow();

    XHostWindow(const XHostWindow&) = delete;
    XHostWindow& operator=(const XHostWindow&) = delete;

    std::uintptr_t id() const;
    int numChildWindows() const;

    // Whether a child window (a plug-in's view) is mapped and shown, so that input reaches it.
    bool showsAChild() const;

    // Whether keys typed now go to this window or one inside it.
    bool receivesKeys() const;

    struct ScreenPoint
    {
        int x;
        int y;
    };
    ScreenPoint toScreen(int x, int y) const;

    // The window's pixels as the screen shows them, children included: 0xRRGGBB, row by row.
    std::vector<std::uint32_t> capture() const;

    // Mouse input at a point of the window.
    void moveMouseTo(int x, int y) const;
    void pressLeftButton() const;
    void releaseLeftButton() const;

private:
    std::vector<unsigned long> childWindows() const;

    void* display;
    unsigned long window;
    int width;
    int height;
};
} // namespace quorbell::test
