/*
 * Writes a TLS ClientHello byte by byte and judges what comes back. Every length goes out before
 * the bytes it counts, so the hello is built from the inside: extensions, then hello body,
 * handshake message and record. No handshake state is kept between the two public functions: a
 * caller sends the hello, gathers the answer and calls classify() again with all bytes so far
 * while it says NeedMore.
 */
#include "check/TlsHello.h"

#include <array>

namespace veltrane {

namespace {

constexpr unsigned char HandshakeRecord = 0x16;
constexpr unsigned char AlertRecord = 0x15;
constexpr unsigned char ClientHelloMessage = 0x01;
constexpr unsigned char ServerHelloMessage = 0x02;
// The largest record a peer may send (2^14 plus the most any protection adds).
constexpr std::size_t LongestRecord = (1 << 14) + 2048;

void put16(std::string& out, std::size_t value)
{
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

void put24(std::string& out, std::size_t value)
{
    out += static_cast<char>((value >> 16) & 0xff);
    put16(out, value & 0xffff);
}

// Uses the low byte of each draw, so 32 bytes advance the generator 32 times.
void putRandom(std::string& out, std::size_t count, std::mt19937_64& random)
{
    for (std::size_t i = 0; i < count; ++i) {
        out += static_cast<char>(random() & 0xff);
    }
}

// The length prefix counts bytes, not entries: three groups give 6.
void putList16(std::string& out, std::initializer_list<unsigned> values)
{
    put16(out, values.size() * 2);
    for (const unsigned v : values) {
        put16(out, v);
    }
}

void putExtension(std::string& out, unsigned type, const std::string& body)
{
    put16(out, type);
    put16(out, body.size());
    out += body;
}

std::string extensions(std::string_view host, std::mt19937_64& random)
{
    std::string out;
    std::string name;
    // The 3 covers the type byte and the two-byte name length: "example.com" (11 bytes) gives a
    // list length of 14.
    put16(name, host.size() + 3);
    name += '\0'; // host_name
    put16(name, host.size());
    name += host;
    putExtension(out, 0x0000, name); // server_name
    std::string groups;
    putList16(groups, {0x001d, 0x0017, 0x0018}); // x25519, secp256r1, secp384r1
    putExtension(out, 0x000a, groups);
    // The explicit length keeps the zero byte, where a plain C string would end.
    putExtension(out, 0x000b, std::string("\x01\x00", 2)); // ec_point_formats: uncompressed
    std::string signatures;
    putList16(signatures, {0x0403, 0x0503, 0x0603, 0x0804, 0x0805, 0x0806, 0x0401, 0x0501, 0x0601});
    putExtension(out, 0x000d, signatures);
    putExtension(out, 0x002b, std::string("\x04\x03\x04\x03\x03", 5)); // supported_versions: 1.3, 1.2
    putExtension(out, 0x002d, std::string("\x01\x01", 2));             // psk_key_exchange_modes
    std::string share;
    put16(share, 2 + 2 + 32);
    put16(share, 0x001d);
    put16(share, 32);
    // Random bytes stand in for a public key and no private key exists, so the handshake cannot be
    // finished; the server's first answer is all that is wanted.
    putRandom(share, 32, random);
    putExtension(out, 0x0033, share); // key_share
    return out;
}

} // namespace

std::string TlsHello::clientHello(std::string_view host, std::mt19937_64& random)
{
    std::string hello;
    put16(hello, 0x0303); // legacy_version: TLS 1.2
    putRandom(hello, 32, random);
    hello += static_cast<char>(32); // a session id, as TLS 1.3 clients send for middleboxes
    putRandom(hello, 32, random);
    putList16(hello, {0x1301, 0x1302, 0x1303, 0xc02b, 0xc02f, 0xc02c, 0xc030, 0xcca9, 0xcca8, 0xc013, 0xc014,
                      0x009c, 0x009d, 0x002f, 0x0035});
    hello += std::string("\x01\x00", 2); // compression: none
    const std::string ext = extensions(host, random);
    put16(hello, ext.size());
    hello += ext;

    std::string message;
    message += static_cast<char>(ClientHelloMessage);
    put24(message, hello.size());
    message += hello;

    std::string record;
    record += static_cast<char>(HandshakeRecord);
    put16(record, 0x0301); // the record version old servers expect in a first hello
    put16(record, message.size());
    return record + message;
}

TlsHello::Answer TlsHello::classify(std::string_view bytes)
{
    // Goes through unsigned char because a signed char of 0x80 or more would spoil the length
    // computed below. The caller must have checked the size.
    const auto byte = [&bytes](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]);
    };
    if (bytes.empty()) {
        return Answer::NeedMore;
    }
    // One byte is enough to refuse plain text, such as an HTTP error page starting with "H".
    if (byte(0) != HandshakeRecord && byte(0) != AlertRecord) {
        return Answer::NotTls;
    }
    if (bytes.size() < 5) {
        return Answer::NeedMore;
    }
    const std::size_t length = (std::size_t(byte(3)) << 8) | byte(4);
    if (byte(1) != 0x03 || byte(2) > 0x04 || length == 0 || length > LongestRecord) {
        return Answer::NotTls;
    }
    if (byte(0) == AlertRecord) {
        // An unencrypted alert is two bytes, level and description, so 15 03 03 00 02 is already
        // decided by its header.
        return length == 2 ? Answer::Alert : Answer::NotTls;
    }
    if (bytes.size() < 6) {
        return Answer::NeedMore;
    }
    return byte(5) == ServerHelloMessage ? Answer::ServerHello : Answer::NotTls;
}

} // namespace veltrane
