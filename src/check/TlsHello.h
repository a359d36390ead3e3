#pragma once

#include <random>
#include <string>
#include <string_view>

namespace veltrane {

// The first flight of a TLS handshake, built by hand: a tunnel that reaches a real TLS server
// answers it with a TLS record (its ServerHello, or an alert), which a proxy that only says "200"
// to CONNECT cannot fake without talking TLS. No certificate is looked at: the record is the proof.
class TlsHello final
{
public:
    enum class Answer {
        NeedMore,    // too few bytes yet to tell
        ServerHello, // a handshake record that starts with a ServerHello
        Alert,       // an alert record
        NotTls,      // anything else
    };

    // A ClientHello record naming `host` (SNI) that TLS 1.2 and 1.3 servers both answer; `random`
    // fills what must differ every time (the hello's random, session id and key share).
    static std::string clientHello(std::string_view host, std::mt19937_64& random);

    // What the first bytes read back from the tunnel are.
    static Answer classify(std::string_view bytes);
};

} // namespace veltrane
