/*
 * Tests the proxy text check in three ways: a table of chosen texts with their expected answers, a
 * few texts of 100000 characters and more, and 200000 generated texts judged a second time by a
 * reference built on strtod and nearbyint. The split into address and port is tested separately,
 * because it only cuts and does not judge what it cuts. The generator starts from a constant seed,
 * so a failing text comes up again on the next run with the same standard library; adding,
 * removing or reordering draws changes every text after that point.
 */
#include "proxy/IsValidProxy.h"
#include "proxy/ProxyFields.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using modFunctions::IsValidProxy;

// One row of the table. The brace initialisers below depend on the order of the fields, and the
// views point into string literals, so they stay valid for the whole run.
struct Case
{
    std::string_view text;
    bool valid;
    const char* why;
};

// Built with an explicit length so that texts with an embedded NUL stay whole.
constexpr std::string_view operator""_t(const char* s, std::size_t n)
{
    return {s, n};
}

// A point always separates address parts, so a part can hold a fraction only through an exponent:
// 2555e-1 is 255.5, while 255.5 is the two parts 255 and 5. The wrapping rows catch a narrowed
// integer: 65537 - 65536 is 1 and 4294967377 - 4294967296 is 81, both of which would pass the
// range check.
const Case Cases[] = {
    // The plain forms.
    {"10.1.2.3:80", true, "ordinary"},
    {"1.1.1.1:1", true, "smallest values"},
    {"255.255.255.255:65535", true, "largest values"},
    {"010.001.002.003:00080", true, "leading zeros"},
    {"0000000000000000000000000010.1.2.3:0000000000000000000000080", true, "many leading zeros"},
    {"", false, "empty text"},
    {"10.1.2.3", false, "no port field"},
    {"10.1.2.3:", false, "empty port"},
    {":80", false, "empty address"},
    {"10.1.2.3::80", false, "empty second field"},

    // Ranges.
    {"10.1.2.3:0", false, "port 0"},
    {"10.1.2.3:65536", false, "port above 65535"},
    {"10.1.2.3:-5", false, "negative port"},
    {"10.1.2.3:-0", false, "negative zero port"},
    {"10.0.0.1:80", false, "address part 0"},
    {"0.1.2.3:80", false, "first part 0"},
    {"256.1.1.1:80", false, "part 256"},
    {"1.1.1.256:80", false, "fourth part 256"},
    {"300.1.1.1:80", false, "part 300"},
    {"99999.1.1.1:80", false, "part beyond 16 bits"},
    {"32768.1.1.1:80", false, "part just beyond 16 bits"},
    {"65537.1.1.1:80", false, "part that would wrap to 1 in 16 bits"},
    {"-1.2.3.4:80", false, "negative part"},
    {"-0.1.1.1:80", false, "negative zero part"},
    {"10.1.2.3:99999999999999999999", false, "port beyond 32 bits"},
    {"10.1.2.3:4294967377", false, "port that would wrap to 81 in 32 bits"},
    {"10.1.2.3:1e999999999999999999999", false, "huge exponent"},
    {"10.1.2.3:1e-999999999999999999999", false, "tiny exponent rounds to 0"},
    {"1e400.1.1.1:80", false, "part beyond any float"},

    // Parts and fields.
    {"10.1.2:80", false, "three parts"},
    {"10..2.3:80", false, "empty part"},
    {".1.2.3:80", false, "empty first part"},
    {"10.1.2.:80", false, "empty fourth part"},
    {"10.1.2.3.4:80", true, "fifth part not examined"},
    {"10.1.2.3.:80", true, "empty fifth part not examined"},
    {"10.1.2.3.x.y:80", true, "text after the fourth part not examined"},
    {"1.1.1.255.5:80", true, "255.5 is two parts, 255 and 5"},
    {"10.1.2.3:80:99", true, "third field not examined"},
    {"10.1.2.3:80:", true, "empty third field"},
    {"10.1.2.3:80:abc:def", true, "later fields not examined"},
    {"a.b.c.d:80", false, "letters"},
    {"10.1.2.3:port", false, "port in letters"},
    {"localhost:8080", false, "host name"},
    {"proxy.example.com:8080", false, "dotted host name"},
    {"10.1.2.3:0x50", false, "hexadecimal"},

    // Blanks: spaces and tabs around a number, not inside it, not other white space.
    {" 10 . 1 .2.3 : 80 ", true, "spaces around numbers"},
    {"\t10.1.2.3\t:\t80\t", true, "tabs around numbers"},
    {"10.1.2.3:8 0", false, "space inside a number"},
    {"10.1.2.3:   ", false, "only blanks"},
    {" .1.2.3:80", false, "blank part"},
    {"10.1.2.3:80\n", false, "line feed is not a blank"},
    {"10.1.2.3:80\r", false, "carriage return is not a blank"},
    {"10.1.2.3:80\v", false, "vertical tab is not a blank"},
    {"10.1.2.3:80 x", false, "text after the number"},
    {"10.1.2.3:80\0"_t, false, "NUL after the number"},
    {"10.1.2.3:\xEF\xBC\x98\xEF\xBC\x90", false, "full-width digits"},

    // Signs.
    {"+10.+1.+2.+3:+80", true, "plus signs"},
    {"10.1.2.3:+-80", false, "two signs"},
    {"10.1.2.3:- 80", false, "blank between sign and digits"},
    {"10.1.2.3:+", false, "sign alone"},

    // Decimal fractions and exponents.
    {"10.1.2.3:80.0", true, "fraction zero"},
    {"10.1.2.3:80.", true, "separator without fraction digits"},
    {"10.1.2.3:.8e2", true, "fraction without integer digits"},
    {"10.1.2.3:.", false, "separator alone"},
    {"10.1.2.3:80.1.2", false, "two separators"},
    {"10.1.2.3:8e1", true, "exponent"},
    {"10.1.2.3:8E+1", true, "capital exponent with sign"},
    {"10.1.2.3:8000e-2", true, "negative exponent"},
    {"1e1.1E0.2e+0.3:80", true, "exponents in parts"},
    {"10.1.2.3:8e", false, "exponent without digits"},
    {"10.1.2.3:8e+", false, "exponent sign without digits"},
    {"10.1.2.3:e2", false, "exponent without mantissa"},
    {"10.1.2.3:8e1.5", false, "fraction in the exponent"},
    {"10.1.2.3:8d1", false, "other exponent letters"},

    // Rounding to the nearest integer, halves to the even neighbour.
    {"10.1.2.3:80.5", true, "80.5 gives 80"},
    {"10.1.2.3:81.5", true, "81.5 gives 82"},
    {"10.1.2.3:0.5", false, "0.5 gives 0"},
    {"10.1.2.3:0.49", false, "0.49 gives 0"},
    {"10.1.2.3:0.51", true, "0.51 gives 1"},
    {"10.1.2.3:0.50000000000000000000001", true, "just above one half gives 1"},
    {"10.1.2.3:1.5", true, "1.5 gives 2"},
    {"10.1.2.3:.5e1", true, "0.5e1 is 5"},
    {"10.1.2.3:65534.5", true, "65534.5 gives 65534"},
    {"10.1.2.3:65535.4999", true, "just below the half stays 65535"},
    {"10.1.2.3:65535.5", false, "65535.5 gives 65536"},
    {"10.1.2.3:655355e-1", false, "65535.5 through an exponent"},
    {"10.1.2.3:65536e-0", false, "65536 through an exponent"},
    {"2555e-1.1.1.1:80", false, "255.5 in a part gives 256"},
    {"2545e-1.1.1.1:80", true, "254.5 in a part gives 254"},
    {"25549e-2.1.1.1:80", true, "255.49 in a part gives 255"},
    {"5e-1.1.1.1:80", false, "0.5 in a part gives 0"},
    {"15e-1.1.1.1:80", true, "1.5 in a part gives 2"},
    {"25e-1.1.1.1:80", true, "2.5 in a part gives 2"},
    {"51e-2.1.1.1:80", true, "0.51 in a part gives 1"},
    {"1.1.1.1:1e-1", false, "port 0.1 gives 0"},
    {"1.1.1.1:65535000e-3", true, "65535 with trailing zeros moved by the exponent"},
};

TEST(IsValidProxy, Table)
{
    for (const Case& c : Cases) {
        // EXPECT lets the loop go on, so one run lists every row that disagrees.
        EXPECT_EQ(IsValidProxy(c.text), c.valid) << "text \"" << c.text << "\": " << c.why;
    }
}

// The one split that validation, the list reader and the system stores share.
TEST(SplitProxyText, CutsFieldOneAndFieldTwoAndIgnoresTheRest)
{
    // hasFields is false only for texts without a colon, and the two views are then not compared.
    // A lone ":" does split, into two empty fields; refusing those is left to validation.
    struct Split
    {
        std::string_view text;
        bool hasFields;
        std::string_view address;
        std::string_view port;
    } const cases[] = {
        {"10.1.2.3:80", true, "10.1.2.3", "80"},
        {"10.1.2.3:80:99", true, "10.1.2.3", "80"},
        {"10.1.2.3:80:", true, "10.1.2.3", "80"},
        {"10.1.2.3::80", true, "10.1.2.3", ""},
        {" 010.001.002.003 : 00080 ", true, " 010.001.002.003 ", " 00080 "},
        {":80", true, "", "80"},
        {"10.1.2.3:", true, "10.1.2.3", ""},
        {":", true, "", ""},
        {"10.1.2.3", false, "", ""},
        {"", false, "", ""},
        {"a\0b:8\0:9"_t, true, "a\0b"_t, "8\0"_t},
    };
    for (const Split& c : cases) {
        const std::optional<modFunctions::ProxyFields> fields = modFunctions::SplitProxyText(c.text);
        // Stops at the first row that splits when it should not, or the reverse. The test of
        // fields below is still needed, since rows without a colon pass here with nothing to
        // dereference.
        ASSERT_EQ(fields.has_value(), c.hasFields) << c.text;
        if (fields) {
            EXPECT_EQ(fields->address, c.address) << c.text;
            EXPECT_EQ(fields->port, c.port) << c.text;
        }
    }
}

TEST(IsValidProxy, LongTexts)
{
    const std::string blanks(100000, ' ');
    EXPECT_TRUE(IsValidProxy(blanks + "10.1.2.3" + blanks + ":" + blanks + "80" + blanks));
    EXPECT_TRUE(IsValidProxy("10.1.2.3:80." + std::string(100000, '0')));
    // Exactly one half, however many zeros follow, so it goes to the even neighbour 0, which is no
    // port. In the next text a 1 in decimal place 100002 lifts the value above one half and the
    // port becomes 1. A double holds 0.5 for both, so the strtod reference could not tell them
    // apart.
    EXPECT_FALSE(IsValidProxy("10.1.2.3:0.5" + std::string(100000, '0')));
    EXPECT_TRUE(IsValidProxy("10.1.2.3:0.5" + std::string(100000, '0') + "1"));
    EXPECT_FALSE(IsValidProxy("10.1.2.3:1" + std::string(100000, '0')));
}

// An independent reading of the same rules through the C library: strtod in the "C" locale reads
// exactly the numeric form above for these characters, and nearbyint rounds halves to even.
bool ReferenceInRange(const std::string& text, long low, long high)
{
    // strtod also reads hexadecimal, "inf" and "nan"; none of their letters belong to our numbers.
    if (text.find_first_not_of(" \t+-.0123456789eE") != std::string::npos)
        return false;
    // The character check above has refused any NUL, so the C string is the whole text. It has
    // also refused line feeds, which strtod would skip as leading white space.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod leaves end at begin when it finds no number, as for an empty text, blanks alone, "+"
    // or ".".
    if (end == begin)
        return false;
    // Only blanks may follow the number. For "8e" strtod reads 8 and stops at the e, and for
    // "80.1.2" it stops at the second point; both are refused here.
    for (const char* p = end; *p; ++p) {
        if (*p != ' ' && *p != '\t')
            return false;
    }
    // An overflowing exponent gives infinity. The bound of 1e12 lies far above 65535, the highest
    // limit asked for, so it never changes an answer.
    if (!std::isfinite(value) || std::fabs(value) > 1e12)
        return false;
    // Rounding comes before the range check: 255.5 becomes 256 and fails as a part, while 0.51
    // becomes 1 and passes.
    const double rounded = std::nearbyint(value);
    return rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high);
}

bool ReferenceIsValidProxy(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos)
        return false;
    const std::string rest = text.substr(colon + 1);
    // Without a second colon find gives npos and substr takes all of rest; with one, "80:99" is
    // cut to "80".
    if (!ReferenceInRange(rest.substr(0, rest.find(':')), 1, 65535))
        return false;
    std::string address = text.substr(0, colon);
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = address.find('.');
        // The first three parts must end in a point, the fourth may end with the text. "10.1.2"
        // fails at i = 2, and in "10.1.2.3.4" the loop ends before the 4 is looked at.
        if (i < 3 && dot == std::string::npos)
            return false;
        if (!ReferenceInRange(address.substr(0, dot), 1, 255))
            return false;
        // npos + 1 would wrap to 0 and hand back the same part, hence the separate empty string.
        address = dot == std::string::npos ? std::string() : address.substr(dot + 1);
    }
    return true;
}

// Numbers of at most fifteen digits, so that doubles hold every value and every half exactly.
std::string RandomNumber(std::mt19937& random)
{
    // The point is listed twice to be drawn twice as often. The empty piece allows shorter and
    // even empty numbers, and "x" is a character no number may contain.
    static const char* const Pieces[] = {"",    " ",   "\t", "+", "-", "0", "1",  "2",  "5", "9", "25",
                                         "255", "256", ".",  ".", "e", "E", "e-", "e+", "x", "00"};
    std::uniform_int_distribution<int> count(1, 5);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(Pieces) - 1);
    std::string text;
    for (int i = count(random); i > 0; --i)
        text += Pieces[piece(random)];
    return text;
}

TEST(IsValidProxy, AgreesWithTheCLibraryOnRandomTexts)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> choice(0, 9);
    int valid = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        // Eight in ten texts get four parts; the others draw again for one to six, which can also
        // give four.
        const int parts = choice(random) < 8 ? 4 : choice(random) % 6 + 1;
        for (int p = 0; p < parts; ++p) {
            text += p ? "." : "";
            // The plain choice gives 1 to 253, always a good part, so that enough whole addresses
            // are valid.
            text += choice(random) < 6 ? std::to_string(choice(random) * 28 + 1) : RandomNumber(random);
        }
        if (choice(random) != 0)
            text += ":" + (choice(random) < 5 ? std::to_string(choice(random) * 7000) : RandomNumber(random));
        // Usually a third field, which must be ignored. When the step above added no port, this
        // one becomes the port.
        if (choice(random) == 0)
            text += ":" + RandomNumber(random);
        const bool expected = ReferenceIsValidProxy(text);
        valid += expected ? 1 : 0;
        // ASSERT ends the test at the first text the two disagree on, before the count of valid
        // texts is checked.
        ASSERT_EQ(IsValidProxy(text), expected) << "text \"" << text << "\"";
    }
    // The generator must reach both answers often, or the comparison proves little.
    EXPECT_GT(valid, 1000);
}

} // namespace
