// The Options items "Start Veltrane at Login" and "Repair Proxy at Login": the autostart entries
// they write and remove in the user's autostart folder (run-isolated.sh's XDG_CONFIG_HOME); and how
// every Options flag and the [Check] section are read from the settings file.
#include "MainWindowFixture.h"
#include "app/AutostartEntry.h"
#include "app/LoginOptions.h"
#include "window/WindowOptions.h"

#include <QDir>
#include <QSettings>

#include <chrono>
#include <optional>

namespace {

// The tests trigger the two login items in a real window and then look at the files in the
// autostart folder and at the stored setting. The folder is removed before and after each test,
// because the items take part of their state from what is on disk.
class LoginOptionsItems : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart");
        ASSERT_FALSE(autostart.isEmpty());
        // One test puts a plain file at this path, so both kinds are removed; the call that does
        // not fit what is there does nothing.
        QDir(autostart).removeRecursively();
        QFile::remove(autostart);
    }

    void TearDown() override
    {
        QFile::remove(autostart);
        QDir(autostart).removeRecursively();
        MainWindowFixture::TearDown();
    }

    // The marker text tells an absent file from an empty one.
    QByteArray entry(const char* name) const
    {
        QFile file(autostart + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Reads the stored text itself, not a bool, so the tests can check the exact spelling. The
    // marker shows a key that was never written.
    static QString storedRepair()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                         QStringLiteral("VeltraneTest"))
            .value(QStringLiteral("Options/RepairAtLogin"), QStringLiteral("<missing>"))
            .toString();
    }

    QString autostart;
};

TEST_F(LoginOptionsItems, StartAtLoginIsOffByDefaultAndWritesThenRemovesItsEntry)
{
    frmMain* window = openWindow();
    QAction* item = action(window, "mnuStartAtLogin");
    EXPECT_EQ(item->text(), QStringLiteral("Start Veltrane at Login"));
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(entry("veltrane.desktop"), QByteArray("<missing>"));

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    const QByteArray written = entry("veltrane.desktop");
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\nType=Application\n")) << written.toStdString();
    // The line breaks in the pattern tie it to a whole line, so nothing may stand before Exec or
    // after the closing quote.
    EXPECT_TRUE(written.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"))
        << written.toStdString();
    // An entry marked Hidden counts as deleted to the desktop, so Veltrane would not be started.
    EXPECT_FALSE(written.contains("Hidden")) << written.toStdString();

    // A window opened later shows the entry as it is on disk.
    window->closeQuietly();
    // Nothing is carried over from the closed window, so the check mark has to come from the entry
    // on disk.
    EXPECT_TRUE(action(openWindow(), "mnuStartAtLogin")->isChecked());

    action(windows.last(), "mnuStartAtLogin")->trigger();
    EXPECT_FALSE(action(windows.last(), "mnuStartAtLogin")->isChecked());
    // Off means that the file is gone, unlike the repair item, which writes a file when it is
    // turned off.
    EXPECT_FALSE(QFile::exists(autostart + QStringLiteral("/veltrane.desktop")));
}

// This item works the other way round. The entry that runs is system-wide, so On needs no file of
// the user's. Off writes a file of the same name with Hidden=true, which by the autostart rules
// takes the place of the system-wide one.
TEST_F(LoginOptionsItems, RepairAtLoginIsOnByDefaultAndHidesTheSystemEntryWhileOff)
{
    frmMain* window = openWindow();
    QAction* item = action(window, "mnuRepairAtLogin");
    EXPECT_EQ(item->text(), QStringLiteral("Repair Proxy at Login"));
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(entry("veltrane-repair.desktop"), QByteArray("<missing>"));

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    // The choice goes into the settings as well as into the autostart folder, and the two must
    // agree.
    EXPECT_EQ(storedRepair(), QStringLiteral("False"));
    const QByteArray hidden = entry("veltrane-repair.desktop");
    EXPECT_TRUE(hidden.startsWith("[Desktop Entry]\n")) << hidden.toStdString();
    EXPECT_TRUE(hidden.contains("\nHidden=true\n")) << hidden.toStdString();

    window->closeQuietly();
    QAction* again = action(openWindow(), "mnuRepairAtLogin");
    EXPECT_FALSE(again->isChecked()) << "the choice is saved";

    again->trigger();
    EXPECT_TRUE(again->isChecked());
    EXPECT_EQ(storedRepair(), QStringLiteral("True"));
    // Deleting the user's file is what ends the override; one left behind with Hidden=true would
    // keep the repair off.
    EXPECT_FALSE(QFile::exists(autostart + QStringLiteral("/veltrane-repair.desktop")))
        << "the system-wide entry runs again";
}

TEST_F(LoginOptionsItems, AnEntryThatCannotBeWrittenLeavesTheItemAsItWasAndIsLogged)
{
    // The folder can't be created over a file whatever the user's rights, so the failure does not
    // depend on permissions.
    QFile blocker(autostart); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmMain* window = openWindow();
    for (const char* name : {"mnuStartAtLogin", "mnuRepairAtLogin"}) {
        SCOPED_TRACE(name);
        QAction* item = action(window, name);
        // The two items start in opposite states, Start off and Repair on, so the earlier state is
        // read and not assumed.
        const bool before = item->isChecked();
        // Triggering a checkable action flips its mark before the command runs, so an unchanged
        // mark afterwards means that it was put back.
        item->trigger();
        EXPECT_EQ(item->isChecked(), before);
    }
    // One line for each of the two items, both naming the folder that could not be made.
    EXPECT_EQ(window->log()->lines().count(QStringLiteral("=> The login entry could not be changed: cannot "
                                                          "create the folder ") +
                                           autostart),
              2);
}

// An application name of its own: a file no other test writes.
const QString OptionsApp = QStringLiteral("VeltraneOptionsTest");

// A null text removes the key, which keeps "no value" apart from an empty value. The settings
// object writes to disk when it is destroyed at the end of the function, before the options are
// read.
void storeText(const QString& key, const char* text)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, OptionsApp, OptionsApp);
    if (text)
        settings.setValue(key, QString::fromUtf8(text));
    else
        settings.remove(key);
}

QString storedText(const QString& key)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, OptionsApp, OptionsApp)
        .value(key, QStringLiteral("<missing>"))
        .toString();
}

// A new object for each call, as the tests change the file between one read and the next.
veltrane::window::WindowOptions optionsOf(const QString& app)
{
    return veltrane::window::WindowOptions(veltrane::window::SettingsFile::For(app.toStdString()));
}

TEST(OptionsFlags, TrueOrFalseInAnyCaseElseTheDefaultAndWrittenAsTrueOrFalse)
{
    using veltrane::window::WindowOptions;
    // Pointers to the getters and setters let one loop run the same texts through all four flags.
    // Two flags default to true and two to false, so a fallback to one fixed value would fail.
    const struct
    {
        const char* key;
        bool byDefault;
        bool (WindowOptions::*read)() const;
        void (WindowOptions::*write)(bool) const;
    } flags[] = {
        {"Options/LoadMinimized", false, &WindowOptions::loadMinimized, &WindowOptions::setLoadMinimized},
        {"Options/RepairAtLogin", true, &WindowOptions::repairAtLogin, &WindowOptions::setRepairAtLogin},
        {"Options/RandomWorkingOnly", true, &WindowOptions::randomWorkingOnly,
         &WindowOptions::setRandomWorkingOnly},
        {"Options/FailoverOnError", false, &WindowOptions::failoverOnError,
         &WindowOptions::setFailoverOnError},
    };
    const struct
    {
        // Case and outer blanks are ignored, but other words are not understood: "1" reads as
        // false for LoadMinimized and as true for RepairAtLogin, each being that flag's default.
        const char* text;          // nullptr: no value
        std::optional<bool> reads; // nothing: the flag's default
    } texts[] = {{nullptr, {}},    {"", {}},         {"True", true}, {" tRUE ", true},
                 {"False", false}, {"FALSE", false}, {"yes", {}},    {"1", {}}};
    for (const auto& flag : flags) {
        const QString key = QString::fromUtf8(flag.key);
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(flag.key) + " = " + (t.text ? t.text : "(none)"));
            storeText(key, t.text);
            // A text with no expected reading falls back to the default of the flag being tested.
            EXPECT_EQ((optionsOf(OptionsApp).*flag.read)(), t.reads.value_or(flag.byDefault));
        }
        (optionsOf(OptionsApp).*flag.write)(false);
        // Checked as stored text and not through the getter, which would also accept other
        // spellings such as "FALSE".
        EXPECT_EQ(storedText(key), QStringLiteral("False")) << flag.key;
        (optionsOf(OptionsApp).*flag.write)(true);
        EXPECT_EQ(storedText(key), QStringLiteral("True")) << flag.key;
    }
}

TEST(OptionsCheckSection, TheWindowReadsItsOwnSettingsFile)
{
    storeText(QStringLiteral("Check/TimeoutSeconds"), "7");
    storeText(QStringLiteral("Check/MaxSockets"), "5");
    storeText(QStringLiteral("Check/ExpectedText"), "Hello");
    veltrane::CheckOptions options = optionsOf(OptionsApp).checkOptions();
    // The file holds seconds and the option milliseconds, so 7 becomes 7000.
    EXPECT_EQ(options.timeout, std::chrono::milliseconds(7000));
    EXPECT_EQ(options.maxSockets, 5u);
    EXPECT_EQ(options.expectedText, "Hello");

    // A check address that cannot be used: every setting goes back to its default.
    storeText(QStringLiteral("Check/CheckUrl"), "https://example.org/");
    // The timeout and the expected text are still in the file, yet they are not used: one unusable
    // address discards the section as a whole.
    options = optionsOf(OptionsApp).checkOptions();
    // Compared with a default object, so the test need not repeat the default values.
    const veltrane::CheckOptions defaults;
    EXPECT_EQ(options.checkUrl, defaults.checkUrl);
    EXPECT_EQ(options.timeout, defaults.timeout);
    EXPECT_EQ(options.expectedText, defaults.expectedText);
}

TEST(AutostartEntryExec, QuotesAndEscapesTheProgramPath)
{
    // Two rounds of escaping apply. Inside the quotes a backslash goes before a quote, dollar
    // sign, backquote or backslash; then each backslash is doubled for the desktop file. A quote
    // thus gets two backslashes before it, and one backslash becomes four. A percent sign is
    // doubled because a single one starts a field code, while a blank needs only the quotes.
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/Veltrane", R"("/usr/bin/Veltrane")"},
        {"/opt/my apps/Veltrane", R"("/opt/my apps/Veltrane")"},
        {R"(/a"b/$c/`d/e\f)", R"("/a\\"b/\\$c/\\`d/e\\\\f")"},
        {"/100%/Veltrane", R"("/100%%/Veltrane")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntry::ExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec))
            << c.path;
}

} // namespace
