// How long the window's list takes at a million lines, step by step, in a shown list view: the
// figures behind "the window does not freeze". Prints one line per step, in milliseconds.
#include "ProxyListGenerator.h"

#include "app/ProxyListModel.h"
#include "app/ProxyListView.h"
#include "proxy/ProxyListFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

// Writes a generated million-line list to a temporary folder, then drives one model and its view
// through loading, duplicate removal, scrolling, selection, removal, saving and clearing. The
// steps share that model, so each works on what the earlier ones left, and their order decides
// what is timed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("list.txt"));
    {
        // The inner scope closes the file, which flushes its buffer, before the model reads it by
        // name.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const std::string text = veltrane::bench::GenerateProxyListText(1'000'000);
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    ProxyListModel model;
    ProxyListView view;
    view.setModel(&model);
    view.resize(225, 500);
    view.show();
    // Draining the events of the first show here keeps the initial layout and paint out of the
    // first step's time.
    QCoreApplication::processEvents();

    const auto step = [](const char* name, const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        QCoreApplication::processEvents(); // the repaint belongs to the step
        std::printf("%-40s %8.1f ms\n", name, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    };

    step("load 1,000,000 lines into the list", [&] { model.appendFile(input); });
    std::printf("%-40s %8d\n", "entries after reading", model.count());
    step("duplicate pass", [&] { model.removeDuplicateAddresses(); });
    std::printf("%-40s %8d\n", "entries after the duplicate pass", model.count());
    step("scroll to the end", [&] { view.scrollToBottom(); });
    step("scroll to the middle",
         [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2); });
    step("select the first half", [&] {
        // The range includes both end rows: with 10 entries it runs from row 0 to row 5, six rows,
        // across columns 0 and 1.
        view.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(model.count() / 2, 1)),
                                      QItemSelectionModel::Select);
    });
    // Must follow the selection step, because the flags come from the view's current selection.
    step("remove the selected entries", [&] { model.removeRows(view.selectedFlags()); });
    step("save the list", [&] {
        modFunctions::WriteProxyFileAtomically(
            folder.filePath(QStringLiteral("proxy_backup.txt")).toStdString(), model.list());
    });
    step("remove all", [&] { model.removeAll(); });
    return 0;
}
