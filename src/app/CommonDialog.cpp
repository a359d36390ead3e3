#include "app/CommonDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace {

CommonDialog::Handler& handler()
{
    static CommonDialog::Handler instance;
    return instance;
}

// "desc|pattern|desc|pattern" becomes Qt's "desc (pattern);;…"; a description that already names its
// pattern in brackets is taken as it is.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(QLatin1Char('('))
                        ? description
                        : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

// The file types are whole sentences of the program's own: the list shows the longest in full, and
// the dialog is made wide enough for it.
void fitFileTypes(QFileDialog& dialog)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types)
        return;
    types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The list keeps the smallest size it worked out before; the one for its texts is set outright.
    types->setMinimumWidth(types->sizeHint().width());
    dialog.resize(dialog.size().expandedTo(dialog.minimumSizeHint()));
}

} // namespace

void CommonDialog::setHandler(Handler h)
{
    handler() = std::move(h);
}

void CommonDialog::ShowOpen(QWidget* parent)
{
    if (handler()) {
        FileName = handler()(*this);
        return;
    }
    // Owned by the parent while open, so that the parent's end takes it along; deleted here otherwise.
    const QPointer<QFileDialog> dialog = new QFileDialog(parent, DialogTitle, InitDir, qtFilter(Filter));
    dialog->setObjectName(QStringLiteral("CommonDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode((Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Always Qt's own dialog, explorer style or not: a desktop's native one is another program's
    // window, which the program cannot centre on the screen as it does every standard dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    fitFileTypes(*dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    QString chosen;
    if (dialog && accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog.data();
    FileName = chosen;
}
