#pragma once
// The screen shown in the terminal, for runs without a display server: as
// braille characters, or as a sixel image when the terminal says it draws
// them. Keys are read in raw mode; the terminal's settings are put back on
// every way out (restore, the end of the process, a signal).

#include <memory>

namespace talvoren {

struct Presenter;

// Takes over the terminal on inputFd and outputFd (normally standard input
// and output); stops the run with status 2 when inputFd is not a terminal.
std::unique_ptr<Presenter> makeTerminalPresenter(int inputFd, int outputFd);

} // namespace talvoren
