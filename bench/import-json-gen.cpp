// Writes the one-line JSON benchmark's inputs: an array of COUNT proxy objects, each with its
// address and port fields and a few others between them, either on one line or with a line end
// after every field (the same text otherwise).
//
//   import-json-gen OUTPUT one-line|field-lines [COUNT=1000000]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[2], "one-line") != 0 && std::strcmp(argv[2], "field-lines") != 0)) {
        std::fprintf(stderr, "usage: import-json-gen OUTPUT one-line|field-lines [COUNT]\n");
        return 2;
    }
    const bool lines = std::strcmp(argv[2], "field-lines") == 0;
    const std::uint64_t count = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1000000;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    const char* gap = lines ? ",\n" : ", ";
    std::string text = "[";
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string address = std::to_string(1 + i / 62500 % 223) + "." +
                                    std::to_string(1 + i / 250 % 250) + "." + std::to_string(1 + i % 250) +
                                    ".7";
        text += i == 0 ? "" : gap;
        text += "{\"ip\": \"" + address + "\"" + gap + "\"geo\": {\"country\": \"US\"" + gap +
                "\"asn\": 64500}" + gap + "\"anonymity\": \"elite\"" + gap +
                "\"port\": " + std::to_string(1 + i % 65535) + "}";
        if (text.size() > (1u << 20)) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    text += "]\n";
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
