// The settings file as the window logic reads and writes it (the INI text Qt writes, one reader with
// veltrane-proxy's [Check]), the check panel's figure and the texts of a pick with nothing to pick.
#include "check/IniSection.h"
#include "window/CheckPanel.h"
#include "window/SettingsFile.h"
#include "window/WindowOptions.h"
#include "window/WorkingPickTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace veltrane::window;

namespace {

// WithIniValue takes the whole file as text and gives back the whole new text, so no row needs a
// file on disk.
TEST(IniWrite, AKeyIsReplacedOrAddedAndEveryOtherLineStays)
{
    const struct
    {
        // Both before and after hold the complete text, so a row also fails when an unrelated
        // line, a blank line or a line end has changed, not just when the key is wrong.
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "Options", "LoadMinimized", "True", "[Options]\nLoadMinimized=True\n"},
        {"[Options]\nLoadMinimized=False\n", "Options", "LoadMinimized", "True",
         "[Options]\nLoadMinimized=True\n"},
        // Another section, comments and blank lines stay; the key goes at its section's end.
        {"[Check]\nCheckUrl=http://x/\n\n[Options]\n; "
         "mine\nRotateMinutes=5\n\n[WebAddresses]\nCounterPageHost=a\n",
         "Options", "FailoverOnError", "False",
         "[Check]\nCheckUrl=http://x/\n\n[Options]\n; mine\nRotateMinutes=5\nFailoverOnError=False\n\n"
         "[WebAddresses]\nCounterPageHost=a\n"},
        // A key of the same name in another section is not this one.
        {"[Check]\nLoadMinimized=x\n", "Options", "LoadMinimized", "True",
         "[Check]\nLoadMinimized=x\n\n[Options]\nLoadMinimized=True\n"},
        // CR LF files keep their line ends; a last line without one gets one.
        {"[Options]\r\nRotateMinutes=1", "Options", "RotateMinutes", "10",
         "[Options]\r\nRotateMinutes=10\r\n"},
        {"[Options]\nK = old\n", "Options", "K", "new", "[Options]\nK=new\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(veltrane::WithIniValue(c.before, c.section, c.key, c.value), c.after);
    }
}

// Writer and reader are tested as a pair here: what matters is that ReadIniSection undoes whatever
// WithIniValue did to the value, not how the value looks in the text.
TEST(IniWrite, AnyValueReadsBackAsItWasWritten)
{
    // These values hold characters that can mean something in INI text: outer blanks may be
    // trimmed, a semicolon can open a comment, a comma can part a list, a backslash can start an
    // escape and an equals sign ends a key. The empty value must come back as a present key, not
    // as a missing one.
    for (const char* value :
         {"plain", " blanks ", "a;b", "a,b", "quote \" and \\ back", "tab\there", "", "x=y"}) {
        SCOPED_TRACE(value);
        const std::string text = veltrane::WithIniValue("[S]\nother=1\n", "S", "key", value);
        const auto keys = veltrane::ReadIniSection(text, "S");
        // This has to be an ASSERT, because at() in the next line throws when the key is missing.
        ASSERT_EQ(keys.count("key"), 1u) << text;
        EXPECT_EQ(keys.at("key"), value) << text;
        EXPECT_EQ(keys.at("other"), "1");
    }
}

// Works on a real file in the place SettingsFile::For picks for this name, so the tests of this
// fixture share one path and must each start and end without it.
class OptionsFile : public testing::Test
{
protected:
    // Clears what an interrupted run may have left. Removing a path that does not exist is no
    // error, and an empty folder at that path goes the same way.
    void SetUp() override { std::filesystem::remove(file.path()); }
    void TearDown() override { std::filesystem::remove(file.path()); }
    void store(const std::string& text)
    {
        // An ofstream creates a file but not the folders above it.
        std::filesystem::create_directories(file.path().parent_path());
        // Binary mode keeps the line ends exactly as given on Windows too. The unnamed stream
        // closes at the end of this statement, so the text is on disk before the next read.
        std::ofstream(file.path(), std::ios::binary) << text;
    }
    std::string stored() const
    {
        // A file that cannot be opened gives an empty text here, not an error.
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Must stay above options, which is initialised from it: members are built in the order of
    // their declaration.
    SettingsFile file = SettingsFile::For("VeltraneOptionsLogicTest");
    WindowOptions options{file};
};

TEST_F(OptionsFile, FlagsReadTrueOrFalseInAnyCaseAndAreStoredAsTrueOrFalse)
{
    EXPECT_TRUE(options.randomWorkingOnly()) << "no file: the default";
    EXPECT_FALSE(options.loadMinimized());
    // The same options object has already answered false for LoadMinimized, so the true expected
    // below shows that it takes up a file changed behind its back.
    store("[Options]\nLoadMinimized= tRUE \nRandomWorkingOnly=no\nFailoverOnError=FALSE\n");
    EXPECT_TRUE(options.loadMinimized());
    EXPECT_TRUE(options.randomWorkingOnly()) << "a text that is no flag: the default";
    EXPECT_FALSE(options.failoverOnError());
    options.setFailoverOnError(true);
    options.setRepairAtLogin(false);
    // A setter touches its own line alone: " tRUE " and "no" stay as they were typed,
    // FailoverOnError is replaced where it stood and RepairAtLogin, which was missing, is added at
    // the end.
    EXPECT_EQ(stored(), "[Options]\nLoadMinimized= tRUE \nRandomWorkingOnly=no\nFailoverOnError=True\n"
                        "RepairAtLogin=False\n");
}

TEST_F(OptionsFile, RotationTakesOnlyItsChoices)
{
    const struct
    {
        const char* text;
        int minutes;
    } cases[] = {{"0", 0}, {"1", 1},  {"5", 5},  {"10", 10}, {"30", 30},
                 {"2", 0}, {"-5", 0}, {"5x", 0}, {"", 0},    {" 10 ", 10}};
    // Text that is not one of the choices gives 0: "2" is a number but no choice, and "5x" is not
    // cut down to 5. Blanks around a choice do no harm, so " 10 " gives 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store(std::string("[Options]\nRotateMinutes=") + c.text + "\n");
        EXPECT_EQ(options.rotateMinutes(), c.minutes);
    }
    // The last row left " 10 " in the file, so this also shows that the setter replaces the line
    // and adds no second one.
    options.setRotateMinutes(30);
    EXPECT_EQ(stored(), "[Options]\nRotateMinutes=30\n");
}

TEST_F(OptionsFile, TheWebAddressesAndTheCheckComeFromTheSameFile)
{
    EXPECT_EQ(options.counterPage(), "http://example.com");
    EXPECT_EQ(options.productPage(), "http://example.org/?page=veltrane");
    store("[WebAddresses]\nCounterPageHost=127.0.0.1:8080\nProductPageHost= \n[Check]\nTimeoutSeconds=7\n");
    EXPECT_EQ(options.counterPage(), "http://127.0.0.1:8080");
    EXPECT_EQ(options.productPage(), "http://example.org/?page=veltrane") << "blank: the default";
    // The file counts in seconds and the option in milliseconds: 7 becomes 7000.
    EXPECT_EQ(options.checkOptions().timeout, std::chrono::milliseconds(7000));
}

TEST_F(OptionsFile, AFileThatCannotBeReadIsNeverReplaced)
{
    // This makes the path exist but unreadable as a file, which write must tell apart from a
    // missing file that it may create.
    std::filesystem::create_directories(file.path()); // a folder where the file belongs
    // A text that is not empty reports the failure.
    EXPECT_FALSE(file.write("Options", "LoadMinimized", "True").empty());
    EXPECT_TRUE(std::filesystem::is_directory(file.path()));
    std::filesystem::remove(file.path());
}

TEST(CheckPanelFigure, DuringARunItsOwnFigureAfterwardsTheResults)
{
    veltrane::CheckResult working;
    working.outcome = veltrane::CheckOutcome::Working;
    veltrane::CheckResult dead;
    dead.outcome = veltrane::CheckOutcome::Refused;
    std::map<std::string, veltrane::CheckResult> results{{"a:1", working}, {"b:2", working}};
    // Captures the map by reference, so the result changed further down is seen without a new
    // lambda. The return type is spelled out because nullptr and a pointer would not deduce to one
    // type.
    const auto resultOf = [&](const std::string& entry) -> const veltrane::CheckResult* {
        const auto found = results.find(entry);
        return found == results.end() ? nullptr : &found->second;
    };

    CheckPanel panel;
    EXPECT_FALSE(panel.afterResults(resultOf)) << "before the first check";
    panel.started({"a:1", "b:2"});
    // The arguments come out in their order: 1 checked, 2 in the run, 0 working.
    EXPECT_EQ(panel.during(1, 2, 0), "Checked 1 / 2, 0 working");
    EXPECT_FALSE(panel.afterResults(resultOf)) << "the run's own figure while it runs";
    panel.ended(2, 2);
    EXPECT_EQ(panel.afterResults(resultOf), "Checked 2 / 2, 2 working");
    results["a:1"] = dead; // a later re-check found it dead
    // The working figure is counted afresh from the current results of the entries the run started
    // with: a:1 is now dead and b:2 still works, which leaves 1, while 2 / 2 stays.
    EXPECT_EQ(panel.afterResults(resultOf), "Checked 2 / 2, 1 working");
}

TEST(NoWorkingEntry, SaysACheckWouldTellOnlyWhenSomeEntryIsUnknownOrStale)
{
    veltrane::CheckResult failed;
    failed.outcome = veltrane::CheckOutcome::Refused;
    failed.checkedAt = 1000;
    veltrane::CheckResult old = failed;
    // At time 1000 this result is DefaultFreshSeconds + 1 seconds old, one second past the limit.
    old.checkedAt = 1000 - veltrane::WorkingPickRules::DefaultFreshSeconds - 1;
    const veltrane::WorkingPickRules rules;
    const auto all = [&](std::size_t) {
        return &failed;
    };
    const auto oneUnknown = [&](std::size_t i) {
        return i == 1 ? nullptr : &failed;
    };
    const auto oneStale = [&](std::size_t i) {
        return i == 1 ? &old : &failed;
    };
    EXPECT_TRUE(EveryEntryFreshlyChecked(3, all, rules, 1000));
    EXPECT_FALSE(EveryEntryFreshlyChecked(3, oneUnknown, rules, 1000));
    EXPECT_FALSE(EveryEntryFreshlyChecked(3, oneStale, rules, 1000));
    // An empty list counts as not checked, though "every entry" would hold for no entries at all;
    // otherwise the text would claim that entries had failed.
    EXPECT_FALSE(EveryEntryFreshlyChecked(0, all, rules, 1000));
    EXPECT_EQ(NoWorkingEntryText(true), "No entry of the list works: every one failed its last check.");
    EXPECT_EQ(NoWorkingEntryText(false), "No proxy of the list is known to work. Check the list first.");
}

} // namespace

#include "window/SingleInstance.h"

namespace {

TEST(SingleInstanceRule, ASecondStartOnTheSameListIsRefusedAndAnUnusableLockEndsWithStatusOne)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "veltrane-single-instance-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The lock's path is derived from the list's path, so two starts collide when they use the
    // same list. The list file itself need not exist.
    const std::filesystem::path lockFile = veltrane::InstanceLock::For(folder / "proxy_backup.txt");
    {
        // This lock must stay alive while the second one tries; the inner scope releases all of
        // them before the folder is removed.
        veltrane::InstanceLock first(lockFile);
        const auto result = first.tryLock();
        ASSERT_EQ(result, veltrane::InstanceLock::Result::Taken);
        // An empty optional means that the start may go on.
        EXPECT_FALSE(SingleInstanceRule(result, first));

        veltrane::InstanceLock second(lockFile);
        const std::optional<StartRefusal> refused = SingleInstanceRule(second.tryLock(), second);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->text, "You're already running an instance of this app. ");
        EXPECT_EQ(refused->title, "Multiple instances");
        // Finding a running instance is no error, hence status 0; the lock that cannot be used at
        // all ends with 1 below.
        EXPECT_EQ(refused->exitCode, 0);

        // A folder where the lock file belongs.
        const std::filesystem::path blocked = veltrane::InstanceLock::For(folder / "other.txt");
        std::filesystem::create_directories(blocked);
        veltrane::InstanceLock third(blocked);
        const std::optional<StartRefusal> unusable = SingleInstanceRule(third.tryLock(), third);
        ASSERT_TRUE(unusable);
        EXPECT_EQ(unusable->exitCode, 1);
        EXPECT_EQ(unusable->title, "Veltrane");
        EXPECT_NE(unusable->text.find("could not be used: "), std::string::npos) << unusable->text;
        EXPECT_TRUE(unusable->alsoOnStandardError);
    }
    // Once the locks are gone: Windows removes no file that is open.
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that stays behind does not fail
    // the test. The next run clears it at its start.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
