#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <ostream>

#include <gtest/gtest.h>

// Readable failure messages for texts read back.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Reads and writes GSettings through the gsettings program, in this process's environment (the
// keyfile store in the temporary XDG_CONFIG_HOME of the test), so that what is checked is what any
// other program of the user would see.
inline QString GSettingsRun(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), arguments);
    const bool finished = tool.waitForFinished(30000);
    EXPECT_TRUE(finished) << "gsettings " << arguments.join(' ').toStdString();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << "gsettings " << arguments.join(' ').toStdString() << ": "
                                  << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

inline QString GSettingsGet(const QString& schema, const QString& key)
{
    return GSettingsRun({QStringLiteral("get"), schema, key});
}
