#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/CheckResult.h"

namespace veltrane {

// What a judge (veltrane-proxy judge) saw of one request, read back from its JSON answer:
//   {"client":"203.0.113.9","method":"GET","target":"/","headers":[["Host","..."],["Via","..."]]}
struct JudgeAnswer
{
    // The header that carries a check's marker; the marker also rides in the request's target.
    static constexpr std::string_view MarkerHeader = "X-Check-Marker";

    std::string client; // the address the request came from
    std::string target; // the request's target, as the judge saw it
    std::vector<std::pair<std::string, std::string>> headers;

    // Nothing when the text is not such an answer.
    static std::optional<JudgeAnswer> parse(std::string_view json);
    // The answer's JSON text, as the judge sends it.
    std::string json(std::string_view method, std::string_view target) const;

    // Whether the judge saw this check's marker (in the target or the marker header): only then did
    // the request come through, and only then does the answer say anything of the proxy.
    bool echoes(std::string_view marker) const;

    // Transparent when the user's own address is the client or appears in any header's value
    // (but Host, which names the judge),
    // anonymous when a proxy header is present, elite otherwise.
    Anonymity anonymityFor(std::string_view ownAddress) const;
};

} // namespace veltrane
