#pragma once
// The screen in a desktop window. Built with SDL2's headers when they are
// found; the library itself is loaded only when a window is asked about, so
// a machine without it still runs the terminal and headless presenters.
// Without the headers the same functions report that this build has no
// window support.

#include <memory>
#include <string>
#include <vector>

namespace talvoren {

struct Presenter;

bool windowSupportBuiltIn();

// Loads the window library; once loaded it stays for the rest of the
// process, and a later call only finds it again. Empty when it is loaded and
// has every function the window uses; else the loader's reason, such as
// "libSDL2-2.0.so.0: cannot open shared object file: No such file or directory".
std::string windowLibraryFault();

// Whether a display server answers: the video driver SDL settles on is a
// real one (with no display server SDL quietly picks its "offscreen" or
// "dummy" driver, where no window is ever seen). A driver the user named in
// SDL_VIDEODRIVER is taken as asked for. False, without loading the window
// library, when no display server is named in the environment.
bool windowServerAnswers();

// Opens the window; stops the run with status 2 when it cannot be opened.
// The notices, when there are any, are shown in a message box before the
// first frame; the run goes on when the user closes it.
std::unique_ptr<Presenter> makeWindowPresenter(const std::string& title, const std::vector<std::string>& notices);

} // namespace talvoren
