#pragma once

#include <string>
#include <vector>

namespace veltrane::window {

// Where the list is kept between runs: read once at the first window's load, saved at every
// window's shutdown (and on the ways out that skip the windows).
class ListFileKeeper
{
public:
    virtual ~ListFileKeeper() = default;

    // What reading the list file had to say: lines for the activity log, and a message for the user
    // when a file could not be read and the list goes elsewhere (empty otherwise).
    struct ReadReport
    {
        std::vector<std::string> logLines;
        std::string notice;
    };
    virtual ReadReport readListFile() = 0;
    // Empty when the list was saved where it belongs, otherwise what happened, in words for the user.
    virtual std::string saveListFile() = 0;
};

} // namespace veltrane::window
