#pragma once
// How a run ends when it is interrupted: SIGINT (Ctrl-C), SIGTERM, SIGHUP or
// SIGQUIT end it like a power cut would have, at any moment, even in the
// middle of a long first pass that never polls the keyboard. The handler
// puts the terminal back as the user had it, writes one line on standard
// error and ends the process with status 128 + the signal number: no
// rewrite, and the results store keeps the saved results for the next run.
// (A rewrite already under way is safe: it replaces the data file by
// renaming a complete new one.) From just before that rename until the
// results store is removed the interruptions are held, so that the data file
// and the store never both hold the results; a kill -9 or a power cut in
// that moment still can leave them so.
//
// A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) also restores the terminal
// before the process dies of the signal as it would have.

#include <string>
#include <string_view>

#include <termios.h>

namespace talvoren {

// Once per process; later calls do nothing. A signal the run was started
// with ignored (SIGINT in a background job, SIGHUP under nohup) stays ignored.
void installInterruptionHandlers();

// The terminal to put back on every way out: the signal handlers, the normal
// exit of the process and restoreRememberedTerminal all use it. resetSequence
// is written to outputFd (at most 127 bytes), then the settings are put back
// on inputFd, dropping keys typed ahead so that they do not reach the shell.
void rememberTerminal(int inputFd, const termios& settings, int outputFd, std::string_view resetSequence);
// Safe inside a signal handler; does nothing when no terminal is remembered
// or it was restored already.
void restoreRememberedTerminal();

// The line written on standard error for an interruption by this signal.
std::string interruptionMessage(int signalNumber);

// A file the run made, held open as fd, that an interruption removes while
// it is still empty and its name still stands for it: the results store of
// a run that saved nothing. name must live for the whole run; a fd of -1
// forgets the file.
void removeOnInterruptionWhileEmpty(int fd, const char* name);

// From holdInterruptions to releaseInterruptions an interruption is noted,
// not acted on; releaseInterruptions then ends the run as the first one
// noted would have (and returns when there was none). Safe to call with no
// handlers installed.
void holdInterruptions();
void releaseInterruptions();

inline constexpr int interruptedByUserStatus = 130; // 128 + SIGINT

// Closing the window or Ctrl-C read as a key: a RunStop with status 130.
[[noreturn]] void stopInterruptedByUser();

} // namespace talvoren
