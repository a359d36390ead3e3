#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "proxy/AtomicFile.h"

namespace veltrane {

// What a running Veltrane set and has not turned off yet, kept in the user's state folder. When
// Veltrane dies without its shutdown (a crash, a kill, a power cut) the record stays, and
// `veltrane-proxy off --if-left-on` turns that proxy off at the next login.
struct LeftOnRecord
{
    std::string proxy;              // "address:port" as handed to the stores
    std::string setAt;              // when, UTC, e.g. "2026-12-15T09:30:00Z"
    std::int64_t processId = 0;     // the Veltrane that set it
    std::string program;            // that process's name, to tell a process id used again by another
    std::string bootId;             // the system boot it ran in (Linux); empty where unknown
    std::filesystem::path lockFile; // the instance lock of the list that Veltrane owns

    // A record of this process, now.
    static LeftOnRecord ForThisProcess(std::string proxy, std::filesystem::path lockFile);

    std::string text() const;

    enum class Status { Missing, Read, Damaged };
    struct Reading;
    static Reading Parse(std::string_view text);
    static Reading Read(const std::filesystem::path& file);

    // Creates the folder when missing; the file is replaced atomically.
    AtomicWriteResult write(const std::filesystem::path& file) const;
    // True when the file is gone afterwards (also when there was none).
    static bool Remove(const std::filesystem::path& file, std::string& error);

    // Whether the recorded process still runs: the same boot, a live process of that id and name.
    // False where the system cannot tell (the instance lock tells there).
    bool processAlive() const;

    // $XDG_STATE_HOME/Veltrane/proxy-left-on (default ~/.local/state); %LOCALAPPDATA%\Veltrane on Windows.
    static std::filesystem::path DefaultPath();
};

struct LeftOnRecord::Reading
{
    Status status = Status::Missing;
    LeftOnRecord record;
    std::string problem; // why it is damaged, or why it could not be read
};

} // namespace veltrane
