// The main window's close box while a modal dialog is open, pressed as a desktop does it: the window
// manager (openbox on a virtual X display) is asked to close the window, and sends it WM_DELETE_WINDOW.
// The dialog ends as refused, then the program, cleanly (list saved, proxy off, lock free).
// Run by close-box-test.sh.
#include "ProcessFixture.h"

#include <QRegularExpression>

namespace {

using namespace veltrane_test;

QString output(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The main window of the process, as the window manager lists the windows it manages (wmctrl -l -p:
// id, desktop, process id, machine, title); empty while it has none.
QString mainWindowOf(qint64 pid)
{
    const QRegularExpression line(QStringLiteral("^(0x[0-9a-f]+)\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+(.*)$"),
                                  QRegularExpression::MultilineOption);
    auto matches =
        line.globalMatch(output(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")}));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(2).toLongLong() == pid &&
            match.captured(3) == QStringLiteral("Veltrane - Anonymous Web Surfing"))
            return match.captured(1);
    }
    return {};
}

class CloseBox : public VeltraneProcess
{
protected:
    void SetUp() override
    {
        VeltraneProcess::SetUp();
        shown = qEnvironmentVariable("VELTRANE_TEST_SCRATCH") + QStringLiteral("/shown.log");
    }

    QString shown;
};

TEST_F(CloseBox, WithAModalDialogOpenEndsTheDialogAsRefusedThenTheProgram)
{
    const struct
    {
        const char* open;
        const char* dialogShown;
    } cases[] = {
        {"add", "frmAddProxy"},  {"addinvalid", "QMessageBox"}, {"removeall", "QMessageBox"},
        {"load", "QFileDialog"}, {"import", "frmImport"},       {"importfile", "QFileDialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        write(backup, "10.1.2.3:80\r\n10.1.2.4:8080\r\n");
        QFile::remove(shown);
        QProcess* veltrane = start({QStringLiteral("VELTRANE_TEST_OPEN=") + QLatin1String(c.open),
                                    QStringLiteral("VELTRANE_TEST_ADD=10.1.2.5:81"),
                                    QStringLiteral("VELTRANE_TEST_SHOWN_LOG=") + shown,
                                    QStringLiteral("VELTRANE_TEST_DIALOG_LOG=")}); // boxes wait
        ASSERT_TRUE(waitFor([&] { return read(shown).contains(c.dialogShown); })) << read(shown).data();
        QString window;
        ASSERT_TRUE(waitFor([&] { return !(window = mainWindowOf(veltrane->processId())).isEmpty(); }))
            << output(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")}).toStdString();
        setProxyOn();

        // The close box: the manager is asked to close the window, and tells the window so.
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});

        ASSERT_TRUE(endsWithin(veltrane, 20000)) << "the close box did not end the program";
        EXPECT_EQ(veltrane->exitStatus(), QProcess::NormalExit) << "no crash";
        EXPECT_EQ(veltrane->exitCode(), 0);
        EXPECT_EQ(proxyMode(), QStringLiteral("'none'"));
        EXPECT_EQ(read(backup), QByteArray("10.1.2.3:80\r\n10.1.2.4:8080\r\n10.1.2.5:81\r\n"))
            << "saved, and the refused dialog added or removed nothing";
        EXPECT_FALSE(lockHeld());
        EXPECT_TRUE(read(shown).contains("closed|first")) << read(shown).data();
    }
}

} // namespace
