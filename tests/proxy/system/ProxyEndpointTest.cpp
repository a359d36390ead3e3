/*
 * Runs a table of proxy texts through the parser that turns "address:port" into an endpoint or
 * into nothing. Each row is a test of its own, so one bad text does not hide the others. The rows
 * fix a tolerant number syntax with blanks, signs, leading zeros, fractions and exponents, but a
 * strict range for the result, because the endpoint is written with plain numbers.
 */
#include "proxy/system/ProxyEndpoint.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

using veltrane::ProxyEndpoint;

namespace {

struct SplitCase
{
    const char* text;
    // Empty when the text must be rejected as a whole; a bad port is not replaced by a default
    // one.
    std::optional<ProxyEndpoint> expected;
};

class ProxyEndpointSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(ProxyEndpointSplit, ReadsTheNumbersLikeTheListValidationAndWritesThemPlain)
{
    const SplitCase& c = GetParam();
    // The text is printed in quotes so that blanks and the empty text can be seen in a failure
    // message.
    EXPECT_EQ(ProxyEndpoint::fromProxyText(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// Address parts are split at dots before they are read as numbers, so "+10.1e1.2.3" has the parts
// +10, 1e1, 2 and 3 and gives 10.10.2.3. In the port a dot starts a fraction: 80.5 rounds to 80
// and 81.5 to 82, both even. The range 1..65535 is checked after rounding, so 0.6 becomes 1 and
// passes, 0.5 becomes 0 and fails, 65534.5 stays at 65534, and 65535.5 becomes 65536 and fails. An
// exponent is worked out first: 8.08E+3 is 8080.
INSTANTIATE_TEST_SUITE_P(
    Table, ProxyEndpointSplit,
    ::testing::Values(SplitCase{"10.1.2.3:80", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"1.1.1.1:1", ProxyEndpoint{"1.1.1.1", 1}},
                      SplitCase{"255.255.255.255:65535", ProxyEndpoint{"255.255.255.255", 65535}},
                      // blanks around the numbers
                      SplitCase{"  10.1.2.3\t: 80 ", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{" 10 . 1 .2\t. 3:80", ProxyEndpoint{"10.1.2.3", 80}},
                      // leading zeros are decimal, never octal: the desktop gets the plain numbers
                      SplitCase{"010.001.002.003:00080", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"0000000000000000000000000010.1.2.3:0000000000000000000000080",
                                ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"+10.1e1.2.3:80", ProxyEndpoint{"10.10.2.3", 80}},
                      // an address that is not four parts of 1..255 names no machine
                      SplitCase{"10.1.2.3.4:80", std::nullopt}, SplitCase{"10.1.2:80", std::nullopt},
                      SplitCase{"10.0.2.3:80", std::nullopt}, SplitCase{"10.1.2.256:80", std::nullopt},
                      SplitCase{"10..2.3:80", std::nullopt}, SplitCase{"a.b.c.d:80", std::nullopt},
                      SplitCase{"10.1.2.3.:80", std::nullopt}, SplitCase{"host.example:80", std::nullopt},
                      // fields after the port are not looked at
                      SplitCase{"10.1.2.3:80:99", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"10.1.2.3:80:", ProxyEndpoint{"10.1.2.3", 80}},
                      // sign, fraction, exponent; halves go to the even neighbour
                      SplitCase{"10.1.2.3:+80", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"10.1.2.3:80.5", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"10.1.2.3:81.5", ProxyEndpoint{"10.1.2.3", 82}},
                      SplitCase{"10.1.2.3:80.51", ProxyEndpoint{"10.1.2.3", 81}},
                      SplitCase{"10.1.2.3:8e1", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"10.1.2.3:8.08E+3", ProxyEndpoint{"10.1.2.3", 8080}},
                      SplitCase{"10.1.2.3:.5e1", ProxyEndpoint{"10.1.2.3", 5}},
                      SplitCase{"10.1.2.3:80.", ProxyEndpoint{"10.1.2.3", 80}},
                      SplitCase{"10.1.2.3:0.6", ProxyEndpoint{"10.1.2.3", 1}},
                      SplitCase{"10.1.2.3:65534.5", ProxyEndpoint{"10.1.2.3", 65534}},
                      // out of range after rounding
                      SplitCase{"10.1.2.3:0", std::nullopt}, SplitCase{"10.1.2.3:0.5", std::nullopt},
                      SplitCase{"10.1.2.3:65535.5", std::nullopt}, SplitCase{"10.1.2.3:65536", std::nullopt},
                      SplitCase{"10.1.2.3:-5", std::nullopt}, SplitCase{"10.1.2.3:1e10", std::nullopt},
                      SplitCase{"10.1.2.3:1e999", std::nullopt},
                      // no usable number
                      SplitCase{"10.1.2.3", std::nullopt}, SplitCase{"10.1.2.3:", std::nullopt},
                      SplitCase{"10.1.2.3: ", std::nullopt}, SplitCase{"10.1.2.3:port", std::nullopt},
                      SplitCase{"10.1.2.3:8 0", std::nullopt}, SplitCase{"10.1.2.3:80e", std::nullopt},
                      SplitCase{"10.1.2.3:.", std::nullopt}, SplitCase{"10.1.2.3:0x50", std::nullopt},
                      SplitCase{"10.1.2.3:--80", std::nullopt},
                      // no address
                      SplitCase{":80", std::nullopt}, SplitCase{"  :80", std::nullopt},
                      SplitCase{"", std::nullopt}));

} // namespace
