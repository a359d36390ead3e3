/*
 * Gives each test a main window cut off from the desktop: an in-memory proxy store, loopback
 * pages, a temporary backup file, and handlers in place of message boxes and file dialogs. SetUp
 * installs these, openWindow builds windows over one shared context, and TearDown closes the
 * windows before that context goes. The handlers record each call and answer from nextAnswer and
 * nextFileName, so a test sets those before the action that asks.
 */
#pragma once

#include "TestStores.h"
#include "app/ActivityLog.h"
#include "app/AppContext.h"
#include "app/CommonDialog.h"
#include "app/ProxyListModel.h"
#include "app/StatusBar.h"
#include "app/frmMain.h"
#include "app/modProxy.h"
#include "browser/WebAddresses.h"
#include "controls/vbButton/vbButton.h"
#include "desktop/MessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A main window over a throw-away backup file, with message boxes answered by the test.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The system proxy goes to the in-memory store, whose state the tests read.
        TestStores::UseMemoryStore();
        // The store's state is not part of the fixture object, so what an earlier test left there
        // is dropped first.
        TestStores::MemoryStoreState().reset();
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VeltraneTest"),
                  QStringLiteral("VeltraneTest"))
            .clear();
        // The pane's pages stay on loopback: a closed port unless a test serves them.
        WebAddresses::SetHosts(QStringLiteral("VeltraneTest"), QStringLiteral("127.0.0.1:9"),
                               QStringLiteral("127.0.0.1:9"));
        ASSERT_TRUE(folder.isValid());
        backup = folder.filePath(QStringLiteral("proxy_backup.txt"));
        MessageBox::setHandler([this](const MessageBox::Call& call) {
            boxes.push_back(call);
            return nextAnswer;
        });
        // The open-file dialog answers with nextFileName (empty: cancelled).
        CommonDialog::setHandler([this](const CommonDialog& dialog) {
            shownDialogs.push_back(dialog);
            return nextFileName;
        });
    }

    void TearDown() override
    {
        for (const QPointer<frmMain>& window : windows) {
            if (window)
                window->closeQuietly();
        }
        windows.clear();
        // No event loop runs between tests, so deletions posted with deleteLater are carried out
        // here, while the context the windows were built on still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        context.reset();
        // Both handlers capture this fixture and would write into a destroyed object if they
        // stayed installed.
        MessageBox::setHandler({});
        CommonDialog::setHandler({});
    }

    AppContext& appContext()
    {
        // Built on first use, so a test can call writeBackup before anything gets to see the
        // backup path.
        if (!context) {
            BackupFile file;
            file.readPath = file.writePath = backup;
            file.fallbackPath = folder.filePath(QStringLiteral("fallback/proxy_backup.txt"));
            file.setAsidePath = folder.filePath(BackupFile::setAsideName());
            context = std::make_unique<AppContext>(QStringLiteral("VeltraneTest"), file);
        }
        return *context;
    }

    frmMain* openWindow(bool load = true)
    {
        auto* window = new frmMain(&appContext());
        windows.append(window);
        if (load)
            window->Form_Load();
        return window;
    }

    template <typename T> static T* child(const QObject* window, const char* name)
    {
        // EXPECT does not stop the test, and ASSERT cannot be used in a function that returns a
        // value. A missing child therefore comes back as null, and a caller that must not
        // dereference it has to check.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Needs the context, so openWindow or appContext must have been called before.
    ProxyListModel* list() const { return context->proxyList(); }

    static QAction* action(const frmMain* window, const char* name) { return child<QAction>(window, name); }

    void writeBackup(const QByteArray& content) const
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readBackup() const
    {
        QFile file(backup);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder;
    QString backup;
    std::unique_ptr<AppContext> context;
    QList<QPointer<frmMain>> windows;
    std::vector<MessageBox::Call> boxes;
    MessageBox::Answer nextAnswer = MessageBox::Answer::Ok;
    std::vector<CommonDialog> shownDialogs;
    QString nextFileName;
};
