#include "platform/sdl_x11_window.h"

// SDL's window-system header brings Xlib's types with it; Xlib's functions
// are found in the libX11 that SDL's X11 driver has loaded, so that runs
// without a window never load it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <csignal>

#include "platform/code_page_850.h"

namespace talvoren {

namespace {

struct XlibFunctions {
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XChangeProperty) changeProperty = nullptr;
    decltype(&XAllocSizeHints) allocSizeHints = nullptr;
    decltype(&XGetWMNormalHints) getWMNormalHints = nullptr;
    decltype(&XSetWMNormalHints) setWMNormalHints = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSync) sync = nullptr;
};

template <typename Function> bool find(void* library, const char* name, Function& pointer)
{
    pointer = reinterpret_cast<Function>(::dlsym(library, name));
    return pointer != nullptr;
}

// The libX11 that SDL's X11 driver has loaded, or null when it is not loaded
// or lacks one of the functions.
void* findXlib(XlibFunctions& x)
{
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    const bool found = find(library, "XSetErrorHandler", x.setErrorHandler) && find(library, "XInternAtom", x.internAtom) &&
           find(library, "XChangeProperty", x.changeProperty) &&
           find(library, "XAllocSizeHints", x.allocSizeHints) &&
           find(library, "XGetWMNormalHints", x.getWMNormalHints) &&
           find(library, "XSetWMNormalHints", x.setWMNormalHints) && find(library, "XFree", x.free) &&
           find(library, "XFlush", x.flush) && find(library, "XSync", x.sync);
    if (found)
        return library;
    ::dlclose(library);
    return nullptr;
}

// Xlib calls its error handler with no room for a state of the caller's: what
// the handler reads and sets lives here. windowDestroyed is set by the
// handler and read by the presenter between frames.
volatile std::sig_atomic_t windowDestroyed = 0;
Window watchedWindow = 0;
XErrorHandler previousHandler = nullptr;

// A window destroyed by another client makes every later request about it
// fail with BadWindow or BadDrawable. Xlib's own handler would end the
// process; these errors only say the window is gone. Any other error goes to
// the handler that was there before.
int onXError(::Display* display, XErrorEvent* error)
{
    const bool aboutTheWindow = watchedWindow != 0 && error->resourceid == watchedWindow;
    if (aboutTheWindow && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        windowDestroyed = 1;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// WM_NAME is Latin-1 by its definition; characters beyond it become "?".
std::string latin1Of(const std::string& utf8)
{
    std::string latin1;
    for (char32_t character : utf8Characters(utf8))
        latin1 += character < 0x100 ? static_cast<char>(character) : '?';
    return latin1;
}

void setTitle(const XlibFunctions& x, ::Display* display, Window window, const std::string& utf8Title)
{
    const std::string title = isValidUtf8(utf8Title) ? utf8Title : "TALVOREN";
    const Atom utf8String = x.internAtom(display, "UTF8_STRING", False);
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
        x.changeProperty(display, window, x.internAtom(display, property, False), utf8String, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    const std::string latin1 = latin1Of(title);
    for (Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
        x.changeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    }
}

void setMinimumSize(const XlibFunctions& x, ::Display* display, Window window, int width, int height)
{
    XSizeHints* hints = x.allocSizeHints();
    if (hints == nullptr)
        return;
    long given = 0;
    if (x.getWMNormalHints(display, window, hints, &given) == 0)
        hints->flags = 0;
    hints->flags |= PMinSize;
    hints->min_width = width;
    hints->min_height = height;
    x.setWMNormalHints(display, window, hints);
    x.free(hints);
}

} // namespace

X11Window adjustX11Window(void* sdlLibrary, SDL_Window* window, const std::string& utf8Title, int minimumWidth,
                          int minimumHeight)
{
    decltype(&SDL_GetWindowWMInfo) getWindowWMInfo = nullptr;
    if (sdlLibrary == nullptr || !find(sdlLibrary, "SDL_GetWindowWMInfo", getWindowWMInfo))
        return {};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (getWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    XlibFunctions x;
    void* xlib = findXlib(x);
    if (xlib == nullptr)
        return {};
    watchedWindow = info.info.x11.window;
    windowDestroyed = 0;
    XErrorHandler replaced = x.setErrorHandler(onXError);
    if (replaced != onXError)
        previousHandler = replaced;
    setTitle(x, info.info.x11.display, info.info.x11.window, utf8Title);
    setMinimumSize(x, info.info.x11.display, info.info.x11.window, minimumWidth, minimumHeight);
    x.flush(info.info.x11.display);
    return {xlib, info.info.x11.display};
}

bool x11WindowDestroyed() { return windowDestroyed != 0; }

void settleX11Window(X11Window& window)
{
    decltype(&XSync) sync = nullptr;
    if (window.connection == nullptr || !find(window.xlib, "XSync", sync))
        return;
    sync(static_cast<::Display*>(window.connection), False);
    ::dlclose(window.xlib);
    window = {};
    watchedWindow = 0;
}

} // namespace talvoren
