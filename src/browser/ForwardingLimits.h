#pragma once

#include <chrono>
#include <cstddef>

// The forwarding point's bounds: how many connections it takes, what one of them may hold, and
// how long each of its steps may take. The program uses the defaults; tests shorten the times.
struct ForwardingLimits
{
    using Duration = std::chrono::milliseconds;

    std::size_t maxConnections = 128; // two sockets each: far below the process's open files
    std::size_t maxRequestHead = 64 * 1024;
    std::size_t maxResponseHead = 128 * 1024;
    // What is read from one side before it is written to the other: a side is not read again
    // while this much is still unsent.
    std::size_t chunk = 64 * 1024;

    Duration idle{30'000};         // a new connection that has sent nothing
    Duration head{10'000};         // from a request's first byte to the end of its head
    Duration connect{10'000};      // name lookup and connection to the next hop
    Duration inactivity{120'000};  // a message or tunnel with no byte either way
    Duration messageGrace{10'000}; // after a switch: a plain message in flight may finish until then
    Duration linger{2'000};        // reading what a client still sends once its answer is complete,
                                   // or letting out what a connection cut short was sent
};
