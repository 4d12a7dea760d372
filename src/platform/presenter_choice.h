#pragma once
// Which presenter shows a run: the window when a display server answers,
// else the terminal when standard input and output are terminals, else none
// at all, with a message that tells how to run without a screen.

#include <memory>
#include <string>
#include <vector>

namespace talvoren {

// Where the screen is shown: asked for on the command line with --display.
enum class DisplayChoice { Auto, Window, Terminal, Headless };

struct Presenter;

enum class PresenterKind { Window, Terminal, Headless, Refused };

// What the machine offers; the window server is asked only when needed.
struct DisplaySurroundings {
    bool windowSupport = false;          // this build has the window presenter
    bool windowServer = false;           // a display server answers
    bool standardInputIsTerminal = false;
    bool standardOutputIsTerminal = false;
    std::string windowLibraryFault;      // why the window library cannot be loaded, empty when it can
                                         // (asked only when a window was wanted and none answered)
};

struct PresenterDecision {
    PresenterKind kind = PresenterKind::Refused;
    std::string refusal; // for Refused: the message, the run ends with status 2
};

PresenterDecision decidePresenter(DisplayChoice choice, const DisplaySurroundings& surroundings);

// Looks at this machine (standard input and output, the display server when
// the choice can lead to the window) and opens the window or takes over the
// terminal. Headless gives no presenter (nullptr): the key script's
// presenter is made by its owner. A refusal stops the run with status 2.
// The window also shows the start-up notices (see makeWindowPresenter).
std::unique_ptr<Presenter> makePresenter(DisplayChoice choice, const std::string& windowTitle,
                                         const std::vector<std::string>& notices);

} // namespace talvoren
