#include "platform/sdl_window_presenter.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/interruption.h"
#include "platform/live_frame.h"
#include "platform/presenter.h"
#include "platform/run_stop.h"
#include "platform/window_layout.h"

namespace talvoren {

namespace {

// ARGB of the shades: the screen's ground, its foreground, the afterglow,
// and the border around the 4:3 picture.
constexpr std::uint32_t darkColour = 0xFF101010;
constexpr std::uint32_t lightColour = 0xFFE8E8E8;
constexpr std::uint32_t dimColour = 0xFF707070;
constexpr std::uint8_t borderGrey = 0x00;

bool isNoDisplayDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

void prepareSdl()
{
    // The program handles SIGINT and SIGTERM itself (see interruption.h);
    // SDL would turn them into a quit event that nobody polls during a pass
    // that reads the data file.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

bool openVideo()
{
    prepareSdl();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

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

    explicit SdlWindowPresenter(const std::string& title)
    {
        installInterruptionHandlers();
        if (!openVideo())
            refuse(sdlError("Não foi possível abrir a janela"));
        videoOpen = true;
        SDL_Rect usable{};
        WindowSize size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? firstWindowSize(usable.w, usable.h)
                                                                       : preferredWindowSize;
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                  size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window)
            refuse(sdlError("Não foi possível abrir a janela"));
        SDL_SetWindowMinimumSize(window, smallestWindowSize.width, smallestWindowSize.height);
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer)
            refuse(sdlError("Não foi possível desenhar na janela"));
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidthPx,
                                    screenHeightPx);
        if (!texture)
            refuse(sdlError("Não foi possível desenhar na janela"));
        SDL_StartTextInput();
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
        while (SDL_PollEvent(&event))
            handle(event);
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
            SDL_UpdateTexture(texture, nullptr, argb.data(), screenWidthPx * static_cast<int>(sizeof(std::uint32_t)));
        }
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const PixelRect place = letterbox(width, height);
        const SDL_Rect target{place.x, place.y, place.width, place.height};
        SDL_SetRenderDrawColor(renderer, borderGrey, borderGrey, borderGrey, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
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
        if (SDL_WaitEventTimeout(&event, millisecondsToNextFrame(pacer, FrameClock::now())))
            handle(event);
        drainEvents();
        return keys.empty() ? std::string() : nextKey();
    }

    void restore() override
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        if (videoOpen) {
            SDL_StopTextInput();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
            videoOpen = false;
        }
    }
};

} // namespace

bool windowSupportBuiltIn() { return true; }

bool windowServerAnswers()
{
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool driverNamed = named && *named;
    if (!driverNamed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    if (!openVideo())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool answers = driver && (driverNamed || !isNoDisplayDriver(driver));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answers;
}

std::unique_ptr<Presenter> makeWindowPresenter(const std::string& title)
{
    return std::make_unique<SdlWindowPresenter>(title);
}

} // namespace talvoren
