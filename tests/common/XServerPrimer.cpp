/*
 * Opens a connection kept for the rest of the process and interns four window-manager atoms on it,
 * syncing so the server has them.
 */
#include "common/XServerPrimer.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <initializer_list>

namespace quorbell::test
{
void primeXServer()
{
    if (std::getenv("DISPLAY") == nullptr)
        return;

    static Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;

    for (const char* name : {"WM_PROTOCOLS", "WM_STATE", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS"})
        XInternAtom(display, name, False);
    XSync(display, False);
}
} // namespace quorbell::test
