#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// How an entry's check ended: working, or the first stage that failed.
enum class CheckOutcome {
    Working,        // the page came through with its text, a TLS server answered through CONNECT to port
                    // 443, and with a judge, the judge echoed this check's marker through the proxy
    Refused,        // the connection was refused (or the entry names no address to connect to)
    ConnectTimeout, // no connection within the timeout
    ReadTimeout,    // connected, but the answer did not come (or did not end) within the timeout
    WrongAnswer,    // an answer without the expected text (or the judge's marker), not HTTP, cut short or too
                    // big
    ProxyError,     // the proxy answered with an error status (407, 502, ...)
    HttpsRefused,   // the page came through, but no TLS server answered through CONNECT to port 443
};

enum class Anonymity {
    Unknown,     // no judge, or the judge's answer through this proxy could not be read
    Transparent, // the judge saw the user's own address
    Anonymous,   // the judge saw proxy headers (Via, X-Forwarded-For, ...) but not the user's address
    Elite,       // the judge saw neither
    Unverified,  // an answer came back through the proxy, but not with this check's marker: not the judge's
};

struct CheckResult
{
    std::string entry; // "address:port", in the one spelling of CheckKey
    CheckOutcome outcome = CheckOutcome::Refused;
    int status = 0;                  // the proxy's status when outcome is ProxyError or HttpsRefused with one
    std::string detail;              // a short reason for a failure, for people
    std::optional<double> connectMs; // time to the first connection
    std::optional<double> ttfbMs;    // from the request sent to the answer's first byte
    Anonymity anonymity = Anonymity::Unknown;
    std::int64_t checkedAt = 0; // seconds since 1970 (UTC) when the check ended

    bool working() const { return outcome == CheckOutcome::Working; }
};

// Stable names, for the command line's output, JSON and the results file.
std::string_view OutcomeName(CheckOutcome outcome);
std::optional<CheckOutcome> OutcomeNamed(std::string_view name);
std::string_view AnonymityName(Anonymity anonymity);
std::optional<Anonymity> AnonymityNamed(std::string_view name);

// A time with one decimal ("12.3"), as the results file and JSON carry it.
std::string OneDecimal(double value);

// A time in milliseconds for people: one decimal under 10 ms ("3.4 ms"), whole milliseconds above
// ("123 ms"). The command line and the window show the same text for the same check.
std::string MillisecondsText(double ms);

} // namespace veltrane
