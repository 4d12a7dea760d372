#include "platform/sdl_window_presenter.h"

// SDL's headers give the types and constants only. The library itself, with
// the dozens of display and sound libraries it pulls in, is loaded when a
// window is first asked about, so that runs without a window do not spend
// their start-up loading them.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "platform/live_frame.h"
#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/sdl_x11_window.h"
#include "platform/window_layout.h"

namespace talvoren {

namespace {

// ARGB of the shades: the screen's ground, its foreground, the afterglow,
// and the border around the 4:3 picture.
constexpr std::uint32_t darkColour = 0xFF101010;
constexpr std::uint32_t lightColour = 0xFFE8E8E8;
constexpr std::uint32_t dimColour = 0xFF707070;
constexpr std::uint8_t borderGrey = 0x00;

// The SDL functions the window uses, found in the loaded library.
struct SdlFunctions {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_GetCurrentVideoDriver) getCurrentVideoDriver = nullptr;
    decltype(&SDL_GetDisplayUsableBounds) getDisplayUsableBounds = nullptr;
    decltype(&SDL_CreateWindow) createWindow = nullptr;
    decltype(&SDL_SetWindowMinimumSize) setWindowMinimumSize = nullptr;
    decltype(&SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&SDL_CreateRenderer) createRenderer = nullptr;
    decltype(&SDL_DestroyRenderer) destroyRenderer = nullptr;
    decltype(&SDL_GetRendererOutputSize) getRendererOutputSize = nullptr;
    decltype(&SDL_SetRenderDrawColor) setRenderDrawColor = nullptr;
    decltype(&SDL_RenderClear) renderClear = nullptr;
    decltype(&SDL_RenderCopy) renderCopy = nullptr;
    decltype(&SDL_RenderPresent) renderPresent = nullptr;
    decltype(&SDL_CreateTexture) createTexture = nullptr;
    decltype(&SDL_UpdateTexture) updateTexture = nullptr;
    decltype(&SDL_DestroyTexture) destroyTexture = nullptr;
    decltype(&SDL_StartTextInput) startTextInput = nullptr;
    decltype(&SDL_StopTextInput) stopTextInput = nullptr;
    decltype(&SDL_PollEvent) pollEvent = nullptr;
    decltype(&SDL_WaitEventTimeout) waitEventTimeout = nullptr;
    decltype(&SDL_ShowSimpleMessageBox) showSimpleMessageBox = nullptr;
    // Only in SDL 2.0.16 and later; without it the window does not flash.
    decltype(&SDL_FlashWindow) flashWindow = nullptr;
};

// The library as loaded, with its functions; used only once loadSdl has
// found it complete.
struct SdlLibrary {
    void* handle = nullptr;
    SdlFunctions functions;
};

// Sonames of SDL 2 on Linux: the run-time one first, then the development
// links, which some installations have alone.
constexpr const char* sdlLibraryNames[] = {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"};

std::string lastLoaderError(const char* otherwise)
{
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string(otherwise);
}

// Keeps the first failure in fault: the loader's words name the library
// and the missing function.
template <typename Function>
void resolve(void* library, const char* name, Function& pointer, std::string& fault)
{
    // POSIX guarantees that the address dlsym finds for a function can be
    // called through a pointer to that function's type.
    pointer = reinterpret_cast<Function>(::dlsym(library, name));
    if (pointer == nullptr && fault.empty())
        fault = lastLoaderError(name);
}

// Loads the library and finds its functions; gives why it cannot be used,
// or an empty text when it can. Loading it again is only a look-up: the
// process has it already.
std::string loadSdl(SdlLibrary& loaded)
{
    SdlFunctions& sdl = loaded.functions;
    void* library = nullptr;
    std::string firstFailure;
    for (const char* name : sdlLibraryNames) {
        library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
            break;
        if (firstFailure.empty())
            firstFailure = lastLoaderError(name);
    }
    if (library == nullptr)
        return firstFailure;
    // The library stays loaded for the rest of the process: SDL keeps
    // threads and exit handlers of its own in it.
    std::string fault;
    resolve(library, "SDL_SetHint", sdl.setHint, fault);
    resolve(library, "SDL_InitSubSystem", sdl.initSubSystem, fault);
    resolve(library, "SDL_QuitSubSystem", sdl.quitSubSystem, fault);
    resolve(library, "SDL_Quit", sdl.quit, fault);
    resolve(library, "SDL_GetError", sdl.getError, fault);
    resolve(library, "SDL_GetCurrentVideoDriver", sdl.getCurrentVideoDriver, fault);
    resolve(library, "SDL_GetDisplayUsableBounds", sdl.getDisplayUsableBounds, fault);
    resolve(library, "SDL_CreateWindow", sdl.createWindow, fault);
    resolve(library, "SDL_SetWindowMinimumSize", sdl.setWindowMinimumSize, fault);
    resolve(library, "SDL_DestroyWindow", sdl.destroyWindow, fault);
    resolve(library, "SDL_CreateRenderer", sdl.createRenderer, fault);
    resolve(library, "SDL_DestroyRenderer", sdl.destroyRenderer, fault);
    resolve(library, "SDL_GetRendererOutputSize", sdl.getRendererOutputSize, fault);
    resolve(library, "SDL_SetRenderDrawColor", sdl.setRenderDrawColor, fault);
    resolve(library, "SDL_RenderClear", sdl.renderClear, fault);
    resolve(library, "SDL_RenderCopy", sdl.renderCopy, fault);
    resolve(library, "SDL_RenderPresent", sdl.renderPresent, fault);
    resolve(library, "SDL_CreateTexture", sdl.createTexture, fault);
    resolve(library, "SDL_UpdateTexture", sdl.updateTexture, fault);
    resolve(library, "SDL_DestroyTexture", sdl.destroyTexture, fault);
    resolve(library, "SDL_StartTextInput", sdl.startTextInput, fault);
    resolve(library, "SDL_StopTextInput", sdl.stopTextInput, fault);
    resolve(library, "SDL_PollEvent", sdl.pollEvent, fault);
    resolve(library, "SDL_WaitEventTimeout", sdl.waitEventTimeout, fault);
    resolve(library, "SDL_ShowSimpleMessageBox", sdl.showSimpleMessageBox, fault);
    std::string optionalFault;
    resolve(library, "SDL_FlashWindow", sdl.flashWindow, optionalFault);
    loaded.handle = library;
    return fault;
}

bool isNoDisplayDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

void prepareSdl(const SdlFunctions& sdl)
{
    // The program handles SIGINT and SIGTERM itself (see interruption.h);
    // SDL would turn them into a quit event that nobody polls during a pass
    // that reads the data file.
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.setHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    sdl.setHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// The libraries under SDL write their complaints to standard error while
// they look for a display server or set up a window ("XDG_RUNTIME_DIR is
// invalid or not set in the environment"); the user cannot act on them, and
// the program says itself when no window can be had. Standard error goes to
// /dev/null for the length of such a call.
struct QuietStandardError {
    Descriptor kept; // standard error as it was
    QuietStandardError()
    {
        std::fflush(stderr);
        const Descriptor nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (!nothing.isOpen())
            return;
        kept = Descriptor(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0));
        if (kept.isOpen())
            ::dup2(nothing.fd, STDERR_FILENO);
    }
    ~QuietStandardError()
    {
        if (!kept.isOpen())
            return;
        std::fflush(stderr);
        ::dup2(kept.fd, STDERR_FILENO);
    }
};

bool openVideo(const SdlFunctions& sdl)
{
    prepareSdl(sdl);
    QuietStandardError quiet;
    return sdl.initSubSystem(SDL_INIT_VIDEO) == 0;
}

std::string sdlError(const SdlFunctions& sdl, const char* what) { return std::string(what) + ": " + sdl.getError(); }

// Splits UTF-8 text into its characters.
std::vector<std::string> charactersOf(std::string_view text)
{
    std::vector<std::string> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        characters.emplace_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// The key a key press gives when it is not text (text arrives as text input).
std::optional<std::string> keyOfPress(const SDL_Keysym& keysym)
{
    const bool numLock = (keysym.mod & KMOD_NUM) != 0;
    switch (keysym.sym) {
    case SDLK_UP: return extendedKey(scanUp);
    case SDLK_DOWN: return extendedKey(scanDown);
    case SDLK_LEFT: return extendedKey(scanLeft);
    case SDLK_RIGHT: return extendedKey(scanRight);
    case SDLK_HOME: return extendedKey(scanHome);
    case SDLK_END: return extendedKey(scanEnd);
    case SDLK_PAGEUP: return extendedKey(scanPageUp);
    case SDLK_PAGEDOWN: return extendedKey(scanPageDown);
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return std::string("\r");
    case SDLK_ESCAPE: return std::string("\x1b");
    case SDLK_BACKSPACE: return std::string("\b");
    case SDLK_TAB: return std::string("\t");
    default: break;
    }
    if (numLock)
        return std::nullopt; // the keypad's digits come as text
    switch (keysym.sym) {
    case SDLK_KP_8: return extendedKey(scanUp);
    case SDLK_KP_2: return extendedKey(scanDown);
    case SDLK_KP_4: return extendedKey(scanLeft);
    case SDLK_KP_6: return extendedKey(scanRight);
    case SDLK_KP_7: return extendedKey(scanHome);
    case SDLK_KP_1: return extendedKey(scanEnd);
    case SDLK_KP_9: return extendedKey(scanPageUp);
    case SDLK_KP_3: return extendedKey(scanPageDown);
    default: return std::nullopt;
    }
}

struct SdlWindowPresenter final : Presenter {
    SdlFunctions sdl;
    void* sdlLibrary = nullptr;
    X11Window x11;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool videoOpen = false;
    std::deque<std::string> keys;
    bool closeAsked = false;
    bool redrawAsked = true;
    FramePacer pacer;
    std::optional<FramePicture> shown;
    std::vector<std::uint32_t> argb = std::vector<std::uint32_t>(screenWidthPx * screenHeightPx, darkColour);

    SdlWindowPresenter(const SdlLibrary& library, const std::string& title, const std::vector<std::string>& notices)
        : sdl(library.functions), sdlLibrary(library.handle)
    {
        installInterruptionHandlers();
        if (!openVideo(sdl))
            refuse(sdlError(sdl, "Não foi possível abrir a janela"));
        videoOpen = true;
        createWindow(title);
        showNotices(title, notices);
    }

    void createWindow(const std::string& title)
    {
        QuietStandardError quiet;
        SDL_Rect usable{};
        WindowSize size = sdl.getDisplayUsableBounds(0, &usable) == 0 ? firstWindowSize(usable.w, usable.h)
                                                                       : preferredWindowSize;
        window = sdl.createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                  size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window)
            refuse(sdlError(sdl, "Não foi possível abrir a janela"));
        sdl.setWindowMinimumSize(window, smallestWindowSize.width, smallestWindowSize.height);
        renderer = sdl.createRenderer(window, -1, 0);
        if (!renderer)
            refuse(sdlError(sdl, "Não foi possível desenhar na janela"));
        texture = sdl.createTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidthPx,
                                    screenHeightPx);
        if (!texture)
            refuse(sdlError(sdl, "Não foi possível desenhar na janela"));
        sdl.startTextInput();
        // After the renderer: making it may have replaced the window system's
        // window under the SDL window.
        x11 = adjustX11Window(sdlLibrary, window, title, smallestWindowSize.width, smallestWindowSize.height);
    }

    // A desktop user who starts the window never sees standard error: the
    // notices printed there at the start are also shown in a box of their
    // own, before the first collection, over a window not yet drawn.
    void showNotices(const std::string& title, const std::vector<std::string>& notices)
    {
        if (notices.empty())
            return;
        const std::string text = noticesBoxText(notices);
        const std::string boxTitle = noticesTitleFor(title);
        QuietStandardError quiet;
        sdl.showSimpleMessageBox(SDL_MESSAGEBOX_WARNING, boxTitle.c_str(), text.c_str(), window);
    }

    ~SdlWindowPresenter() override { restore(); }

    [[noreturn]] void refuse(const std::string& message)
    {
        restore();
        stopRunWithStatus(message, static_cast<int>(ExitStatus::Usage));
    }

    void handle(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_QUIT:
            closeAsked = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                closeAsked = true;
            else
                redrawAsked = true; // exposed, resized, shown: the picture must be put back
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& keysym = event.key.keysym;
            if (keysym.sym == SDLK_c && (keysym.mod & KMOD_CTRL) != 0) {
                closeAsked = true;
                break;
            }
            if (auto key = keyOfPress(keysym))
                keys.push_back(*key);
            break;
        }
        case SDL_TEXTINPUT:
            for (std::string& character : charactersOf(event.text.text))
                keys.push_back(std::move(character));
            break;
        default:
            break;
        }
    }

    void drainEvents()
    {
        SDL_Event event;
        while (sdl.pollEvent(&event))
            handle(event);
        if (x11WindowDestroyed())
            closeAsked = true;
        if (closeAsked)
            stopInterruptedByUser();
    }

    void show(const FramePicture& picture)
    {
        if (!redrawAsked && shown && *shown == picture)
            return;
        if (!shown || !(*shown == picture)) {
            for (int y = 0; y < screenHeightPx; ++y) {
                for (int x = 0; x < screenWidthPx; ++x) {
                    const Shade shade = shadeAt(picture, x, y);
                    argb[static_cast<std::size_t>(y * screenWidthPx + x)] =
                        shade == Shade::Light ? lightColour : shade == Shade::Dim ? dimColour : darkColour;
                }
            }
            sdl.updateTexture(texture, nullptr, argb.data(), screenWidthPx * static_cast<int>(sizeof(std::uint32_t)));
        }
        int width = 0;
        int height = 0;
        sdl.getRendererOutputSize(renderer, &width, &height);
        const PixelRect place = letterbox(width, height);
        const SDL_Rect target{place.x, place.y, place.width, place.height};
        sdl.setRenderDrawColor(renderer, borderGrey, borderGrey, borderGrey, 0xFF);
        sdl.renderClear(renderer);
        sdl.renderCopy(renderer, texture, nullptr, &target);
        sdl.renderPresent(renderer);
        shown = picture;
        redrawAsked = false;
    }

    std::string nextKey()
    {
        std::string key = std::move(keys.front());
        keys.pop_front();
        return key;
    }

    std::string pollKey(Display& display) override
    {
        drainEvents();
        const auto now = FrameClock::now();
        if (frameDue(pacer, now)) {
            show(takeFrame(display));
            frameTaken(pacer, now);
        }
        if (!keys.empty())
            return nextKey();
        SDL_Event event;
        if (sdl.waitEventTimeout(&event, millisecondsToNextFrame(pacer, FrameClock::now())))
            handle(event);
        drainEvents();
        return keys.empty() ? std::string() : nextKey();
    }

    // The window flashes briefly, and the terminal the program was started
    // from, if any, sounds its bell.
    void ringBell() override
    {
        if (window && sdl.flashWindow)
            sdl.flashWindow(window, SDL_FLASH_BRIEFLY);
        if (::isatty(STDERR_FILENO) == 1) {
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\a", 1);
        }
    }

    void restore() override
    {
        QuietStandardError quiet;
        if (texture)
            sdl.destroyTexture(texture);
        if (renderer)
            sdl.destroyRenderer(renderer);
        if (window) {
            sdl.destroyWindow(window);
            settleX11Window(x11);
        }
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        if (videoOpen) {
            sdl.stopTextInput();
            // SDL's second connection to the X server may still hold the
            // error about a message it sent to the destroyed window, and SDL
            // puts Xlib's own handler back before closing it, which would end
            // the process. The connections are then left for the end of the
            // process to close.
            if (!x11WindowDestroyed()) {
                sdl.quitSubSystem(SDL_INIT_VIDEO);
                sdl.quit();
            }
            videoOpen = false;
        }
    }
};

} // namespace

bool windowSupportBuiltIn() { return true; }

std::string windowLibraryFault()
{
    SdlLibrary library;
    return loadSdl(library);
}

bool windowServerAnswers()
{
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool driverNamed = named && *named;
    if (!driverNamed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    SdlLibrary library;
    const SdlFunctions& sdl = library.functions;
    if (!loadSdl(library).empty() || !openVideo(sdl))
        return false;
    const char* driver = sdl.getCurrentVideoDriver();
    const bool answers = driver && (driverNamed || !isNoDisplayDriver(driver));
    sdl.quitSubSystem(SDL_INIT_VIDEO);
    return answers;
}

std::unique_ptr<Presenter> makeWindowPresenter(const std::string& title, const std::vector<std::string>& notices)
{
    SdlLibrary library;
    const std::string fault = loadSdl(library);
    if (!fault.empty())
        stopRunWithStatus("Não foi possível abrir a janela: " + fault, static_cast<int>(ExitStatus::Usage));
    return std::make_unique<SdlWindowPresenter>(library, title, notices);
}

} // namespace talvoren
