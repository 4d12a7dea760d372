#pragma once
// What the window needs of X11 beyond what SDL does for it: a title that
// window managers read as UTF-8, a minimum size they keep to, and the end of
// the run, not of the process, when the window is destroyed from outside.
// Only for windows of SDL's X11 driver; for any other window nothing is done.

#include <string>

struct SDL_Window;

namespace talvoren {

// The X11 side of one adjusted window, held by its presenter: the libX11
// that SDL's X11 driver loaded, and the window's connection to the X server.
// Both are null for a window of any other driver.
struct X11Window {
    void* xlib = nullptr;
    void* connection = nullptr; // Xlib's Display
};

// sdlLibrary is the handle of the loaded SDL library. Installs, once, the
// handler for X protocol errors that notices the window's destruction.
X11Window adjustX11Window(void* sdlLibrary, SDL_Window* window, const std::string& utf8Title, int minimumWidth,
                          int minimumHeight);

// The window of the last adjustX11Window was destroyed by someone else: the
// X server refused a request about it as a window that does not exist.
bool x11WindowDestroyed();

// Called once SDL has destroyed the window, before it closes the connection
// to the X server: the replies to the last requests about the window reach
// the handler here. Closing the connection puts Xlib's own handler back
// first, which would end the process on an error about a window that was
// already gone. The window is then no longer watched.
void settleX11Window(X11Window& window);

} // namespace talvoren
