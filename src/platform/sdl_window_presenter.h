#pragma once
// The screen in a desktop window. Built with SDL2 when it is found; without
// it the same functions report that this build has no window support.

#include <memory>
#include <string>

namespace talvoren {

struct Presenter;

bool windowSupportBuiltIn();

// Whether a display server answers: the video driver SDL settles on is a
// real one (with no display server SDL quietly picks its "offscreen" or
// "dummy" driver, where no window is ever seen). A driver the user named in
// SDL_VIDEODRIVER is taken as asked for.
bool windowServerAnswers();

// Opens the window; stops the run with status 2 when it cannot be opened.
std::unique_ptr<Presenter> makeWindowPresenter(const std::string& title);

} // namespace talvoren
