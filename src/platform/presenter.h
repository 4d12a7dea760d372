#pragma once
// The seam between the display model and the world: a presenter shows the
// model (or nothing) and delivers keys. It never draws into the model.

#include <string>

namespace talvoren {

struct Display;

struct Presenter {
    virtual ~Presenter() = default;
    // Called by pollKey: shows the model as it stands when the presenter is
    // live, and returns the next key at once (empty when none waits). A live
    // presenter that finds no key may wait until its next frame is due or a
    // key arrives, whichever comes first.
    virtual std::string pollKey(Display& display) = 0;
    // Sounds the bell (or what stands for it), to say a key did nothing;
    // the screen is left as it is.
    virtual void ringBell() {}
    // Puts the terminal or window back as the user had it; safe to call twice.
    virtual void restore() {}
};

} // namespace talvoren
