#pragma once

class AppContext;

// The shutdown for ways out that never return to the event loop: Qt's window-system plugin ends the
// process with exit() when the display goes away, and exit() from anywhere, std::terminate and a
// fatal Qt message end it just as abruptly. While armed, any of them first turns the system proxy
// off and saves the list (once, and only while a window has not yet run its own shutdown steps).
class LastResort final
{
public:
    explicit LastResort(AppContext* context);
    ~LastResort();
    LastResort(const LastResort&) = delete;
    LastResort& operator=(const LastResort&) = delete;

    // exit() runs its handlers newest first. Those that Qt and the web engine register while the window
    // loads tear down what the engine's threads still use, and one of those threads may crash the
    // process while an older handler works: called once the window has loaded, the shutdown comes
    // before them.
    void comeFirstAtExit();

    // The normal shutdown has run: from now on an exit is an ordinary one.
    void disarm();
};
