/*
 * Checks the editing and reading of KConfig text in memory, mostly by comparing whole strings, so
 * that a change outside the edited keys fails a test too. SetKConfigGroupEntries takes the old
 * text, a group name and entries and returns the new text, with values in the form
 * EscapeKConfigValue gives; KConfigGroupValue reads one value back out of a single text.
 * ReadKConfigGroup is tested with a table of system and user texts, and its view holds the merged
 * values and the name of the file that locks the group or a key.
 */
#include "proxy/system/KConfigText.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

using veltrane::EscapeKConfigValue;
using veltrane::KConfigEntry;
using veltrane::KConfigGroupValue;
using veltrane::KConfigGroupView;
using veltrane::ReadKConfigGroup;
using veltrane::SetKConfigGroupEntries;

namespace {

// The order counts only for keys the group lacks: they are appended in this order. Keys already
// there keep their own places.
const std::vector<KConfigEntry> ProxyEntries = {{"ProxyType", "1"}, {"httpProxy", "http://10.1.2.3 80"}};

TEST(KConfigText, AddsTheGroupToAnEmptyFile)
{
    EXPECT_EQ(SetKConfigGroupEntries("", "Proxy Settings", ProxyEntries),
              "[Proxy Settings]\nProxyType=1\nhttpProxy=http://10.1.2.3 80\n");
}

TEST(KConfigText, AddsAMissingGroupAfterTheOthersWithABlankLine)
{
    // The text ends without a line break. The result must first finish the "UseCache=true" line
    // and then add one blank line, or the new header would become part of that value.
    const std::string text = "ConnectTimeout=20\n\n[Cache]\nUseCache=true";
    EXPECT_EQ(SetKConfigGroupEntries(text, "Proxy Settings", ProxyEntries),
              "ConnectTimeout=20\n\n[Cache]\nUseCache=true\n\n"
              "[Proxy Settings]\nProxyType=1\nhttpProxy=http://10.1.2.3 80\n");
}

TEST(KConfigText, ReplacesKeysInPlaceAndKeepsEverythingElse)
{
    // Near misses that must come out unchanged: "[Proxy  Settings]" has two blanks and is another
    // group, "[Proxy Settings][Sub]" is a subgroup, and "httpProxy[de]" is a locale entry.
    // "httpProxy = " with blanks and "ProxyType[$e]" with an option do count as the keys.
    const std::string text = "# written by hand\n"
                             "ProxyType=9\n" // the default group's key of the same name is another entry
                             "\n"
                             "[Proxy Settings]\n"
                             "# my proxy\n"
                             "httpProxy = http://old 3128\n"
                             "httpProxy[de]=http://alt 1\n"
                             "socksProxy=socks://s 1080\n"
                             "ProxyType[$e]=$TYPE\n"
                             "\n"
                             "[Proxy  Settings]\n"
                             "ProxyType=7\n"
                             "[Proxy Settings][Sub]\n"
                             "httpProxy=sub\n";
    // A matched line is rewritten whole, so the blanks around the equals sign and the "[$e]" go.
    // Had "[$e]" stayed, KConfig would expand a "$" in the new value as a variable.
    EXPECT_EQ(SetKConfigGroupEntries(text, "Proxy Settings", ProxyEntries), "# written by hand\n"
                                                                            "ProxyType=9\n"
                                                                            "\n"
                                                                            "[Proxy Settings]\n"
                                                                            "# my proxy\n"
                                                                            "httpProxy=http://10.1.2.3 80\n"
                                                                            "httpProxy[de]=http://alt 1\n"
                                                                            "socksProxy=socks://s 1080\n"
                                                                            "ProxyType=1\n"
                                                                            "\n"
                                                                            "[Proxy  Settings]\n"
                                                                            "ProxyType=7\n"
                                                                            "[Proxy Settings][Sub]\n"
                                                                            "httpProxy=sub\n");
}

TEST(KConfigText, AddsMissingKeysAtTheEndOfTheGroupBeforeTheNextOne)
{
    // httpProxy is replaced where it stands. ProxyType is new and goes right after the last entry,
    // before the blank line, so that the blank line still separates the two groups.
    const std::string text = "[Proxy Settings]\nhttpProxy=old\n\n[Other]\nkey=value\n";
    EXPECT_EQ(SetKConfigGroupEntries(text, "Proxy Settings", ProxyEntries),
              "[Proxy Settings]\nhttpProxy=http://10.1.2.3 80\nProxyType=1\n\n[Other]\nkey=value\n");
}

TEST(KConfigText, AddsToAGroupThatEndsTheFileWithoutALineBreak)
{
    // The header is the last line and has no line break. One must be added, or the text would end
    // in "[Proxy Settings]ProxyType=0".
    EXPECT_EQ(SetKConfigGroupEntries("[A]\nx=1\n[Proxy Settings]", "Proxy Settings", {{"ProxyType", "0"}}),
              "[A]\nx=1\n[Proxy Settings]\nProxyType=0\n");
    // The same for an unfinished entry: without the added break the old value would become
    // "xProxyType=0".
    EXPECT_EQ(
        SetKConfigGroupEntries("[Proxy Settings]\nNoProxyFor=x", "Proxy Settings", {{"ProxyType", "0"}}),
        "[Proxy Settings]\nNoProxyFor=x\nProxyType=0\n");
}

TEST(KConfigText, SetsTheKeyInEveryPieceOfAGroupThatAppearsTwice)
{
    // KConfig merges pieces of a group with the same name, and the last line of a key wins.
    // Setting only the first piece would leave ProxyType=3 in force.
    const std::string text = "[Proxy Settings]\nProxyType=1\n[X]\n[Proxy Settings]\nProxyType=3\n";
    EXPECT_EQ(SetKConfigGroupEntries(text, "Proxy Settings", {{"ProxyType", "0"}}),
              "[Proxy Settings]\nProxyType=0\n[X]\n[Proxy Settings]\nProxyType=0\n");
}

TEST(KConfigText, KeepsWindowsLineBreaks)
{
    // The replaced line keeps its "\r\n", and so do the lines that are not touched. The added
    // NoProxyFor line ends with a plain "\n".
    EXPECT_EQ(SetKConfigGroupEntries("[Proxy Settings]\r\nProxyType=1\r\n[A]\r\n", "Proxy Settings",
                                     {{"ProxyType", "0"}, {"NoProxyFor", "local"}}),
              "[Proxy Settings]\r\nProxyType=0\r\nNoProxyFor=local\n[A]\r\n");
}

TEST(KConfigText, AValueCannotStartANewLineKeyOrGroup)
{
    // The value holds real line breaks. Written raw, they would open a group "[Evil]" with its own
    // ProxyType key. Written as a backslash and an "n", they keep everything on the NoProxyFor
    // line, where brackets and equals signs have no special meaning.
    const std::string out =
        SetKConfigGroupEntries("", "Proxy Settings", {{"NoProxyFor", "a\n[Evil]\nProxyType=1"}});
    EXPECT_EQ(out, "[Proxy Settings]\nNoProxyFor=a\\n[Evil]\\nProxyType=1\n");
}

TEST(KConfigText, EscapesValuesAsKConfigReadsThem)
{
    EXPECT_EQ(EscapeKConfigValue("http://10.1.2.3 80"), "http://10.1.2.3 80");
    // KConfig trims blanks at both ends of a value, so just the first and the last become "\s".
    // The one between "a" and "b" can stay.
    EXPECT_EQ(EscapeKConfigValue(" a b "), "\\sa b\\s");
    // The backslash itself has to be doubled, or the "\x" of the path would be read back as the
    // start of a hex escape.
    EXPECT_EQ(EscapeKConfigValue("c:\\x\ty\r"), "c:\\\\x\\ty\\r");
    // A control character without a short escape is written as "\x" and two hex digits.
    EXPECT_EQ(EscapeKConfigValue(std::string("a\x01", 2)), "a\\x01");
    EXPECT_EQ(EscapeKConfigValue(""), "");
}

TEST(KConfigText, ReadsAValueBackAsItWasBeforeEscaping)
{
    for (const std::string& value :
         std::vector<std::string>{"http://10.1.2.3 80", " a b ", "c:\\x\ty\r", std::string("a\x01", 2), ""}) {
        // The group exists but holds only a comment, so the key is appended to it and then read
        // from there.
        const std::string text =
            SetKConfigGroupEntries("[Proxy Settings]\n# c\n", "Proxy Settings", {{"K", value}});
        // For the empty value this also tells a key with nothing after the equals sign from a
        // missing key, which would give std::nullopt and not compare equal.
        EXPECT_EQ(KConfigGroupValue(text, "Proxy Settings", "K"), value) << text;
    }
}

TEST(KConfigText, ReadsOnlyTheKeyOfItsGroupAndTheLastLineOfIt)
{
    // K stands in the default group, in "[Other]" and twice in the group asked for, each time with
    // a different value, so a wrong match shows in the result. "Key" only shares its first letter,
    // and the later "K[$e]" line overrides "K = one".
    const std::string text =
        "K=top\n[Other]\nK=other\n[Proxy Settings]\nK = one \nKey=x\nK[$e]=two\n[Third]\n";
    EXPECT_EQ(KConfigGroupValue(text, "Proxy Settings", "K"), "two");
    EXPECT_EQ(KConfigGroupValue(text, "Other", "K"), "other");
    EXPECT_EQ(KConfigGroupValue(text, "Proxy Settings", "Missing"), std::nullopt);
    // A group with a header but no entries gives nothing, and the K of an earlier group does not
    // carry over into it.
    EXPECT_EQ(KConfigGroupValue(text, "Third", "K"), std::nullopt);
    EXPECT_EQ(KConfigGroupValue(text, "Nowhere", "K"), std::nullopt);
}

// The group across a system file and the user's, as KConfig reads it: what KDE uses and what is locked.
TEST(KConfigCascade, ReadsTheGroupAsKConfigDoes)
{
    struct Case
    {
        // Names the row in failure messages.
        const char* what;
        // The content of the system file, not its path; the same goes for the user's below.
        const char* system;
        const char* user;
        std::map<std::string, std::string> values;
        // The label of the file that locks the group, "sys" or "user" as passed in the loop below;
        // empty when the group is not locked.
        std::string groupLockedIn;
        // From each locked key to the label of the file that locks it.
        std::map<std::string, std::string> keysLockedIn;
    };
    // "[$i]" locks by where it stands: before any group the whole file, after a header that group,
    // after a key that key. A locked group also shuts out keys the system file does not have, so
    // the user's C is missing in the second row. A lock in the user's file comes last and blocks
    // no value here, but it is still reported. "[$d]" removes the system's A, and "B[de]" leaves B
    // alone.
    const std::vector<Case> cases = {
        {"the user's value wins",
         "[Proxy Settings]\nA=sys\nB=sys\n",
         "[Proxy Settings]\nA=user\n",
         {{"A", "user"}, {"B", "sys"}},
         "",
         {}},
        {"a locked group keeps the system's values",
         "[Proxy Settings][$i]\nA=sys\n",
         "[Proxy Settings]\nA=user\nC=user\n",
         {{"A", "sys"}},
         "sys",
         {}},
        {"a locked key keeps the system's value",
         "[Proxy Settings]\nA[$i]=sys\nB=sys\n",
         "[Proxy Settings]\nA=user\nB=user\n",
         {{"A", "sys"}, {"B", "user"}},
         "",
         {{"A", "sys"}}},
        {"an immutable file ends the cascade",
         "[$i]\n[Other]\nX=1\n",
         "[Proxy Settings]\nA=user\n",
         {},
         "sys",
         {}},
        {"a \"[$i]\" after a group is no file lock",
         "[Other]\n[$i]\n",
         "[Proxy Settings]\nA=user\n",
         {{"A", "user"}},
         "",
         {}},
        {"a lock in the user's own file", "", "[Proxy Settings][$i]\nA=user\n", {{"A", "user"}}, "user", {}},
        {"a locked key of the user's file",
         "",
         "[Proxy Settings]\nA[$i]=user\n",
         {{"A", "user"}},
         "",
         {{"A", "user"}}},
        {"a lock of another group",
         "[Other][$i]\nA=other\n",
         "[Proxy Settings]\nA=user\n",
         {{"A", "user"}},
         "",
         {}},
        {"a deletion and a locale entry",
         "[Proxy Settings]\nA=sys\nB=sys\n",
         "[Proxy Settings]\nA[$d]\nB[de]=german\n",
         {{"B", "sys"}},
         "",
         {}},
        {"escapes and blanks", "", "[Proxy Settings]\n  A = \\sx\\ty \n", {{"A", " x\ty"}}, "", {}},
    };
    for (const Case& c : cases) {
        // The files go from lowest to highest priority. In the reverse order the first row would
        // give the system's A.
        const KConfigGroupView view =
            ReadKConfigGroup({{"sys", c.system}, {"user", c.user}}, "Proxy Settings");
        EXPECT_EQ(view.values, c.values) << c.what;
        EXPECT_EQ(view.groupLockedIn, c.groupLockedIn) << c.what;
        EXPECT_EQ(view.keysLockedIn, c.keysLockedIn) << c.what;
    }
}

} // namespace
