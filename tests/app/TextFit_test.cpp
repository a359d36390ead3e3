// Every caption shows whole at the main window's minimum width, in each font a Debian desktop may
// give the forms' Tahoma: Tahoma itself (fonts-wine), Liberation Sans or DejaVu Sans (wider). Checked
// on the toolbar and on the import window's open-file dialog, whose file types are long sentences.
#include "MainWindowFixture.h"

#include "app/ToolbarButton.h"
#include "forms/FormLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace {

// The forms' Tahoma as the program finds it, or given by `family` alone.
void giveTahomaAs(const QString& family)
{
    FormFont(QStringLiteral("Tahoma"), 8.25, false); // the program's own font set-up has run
    if (family == QStringLiteral("Tahoma"))
        return;
    QFontDatabase::removeAllApplicationFonts(); // the Tahoma of fonts-wine, which the program loads
    QFont::removeSubstitutions(QStringLiteral("Tahoma"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), family);
}

// The width a combo box gives its current text.
int textSpace(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

class TextFit : public MainWindowFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TextFit, TheToolbarAndTheImportFileTypesShowWholeAtTheMinimumWidth)
{
    const QString family = QString::fromLatin1(GetParam());
    giveTahomaAs(family);
    if (!QFontDatabase::hasFamily(family))
        GTEST_SKIP() << GetParam() << " is not installed";
    frmMain* window = openWindow();
    window->showNormal();
    window->resize(1, 1); // down to its minimum
    QApplication::processEvents();

    const QList<ToolbarButton*> buttons = window->findChildren<ToolbarButton*>();
    ASSERT_EQ(buttons.size(), 7);
    if (family != QStringLiteral("Tahoma") && QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        FAIL() << "Tahoma is still there";
    EXPECT_EQ(QFontInfo(buttons.constFirst()->font()).family(), family) << "the font the check is about";
    for (const ToolbarButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        const int caption = button->fontMetrics().horizontalAdvance(button->text());
        if (button->icon().isNull())
            EXPECT_GE(button->width(), button->sizeHint().width());
        else
            EXPECT_GE(button->captionRect().width(), caption);
        EXPECT_LE(button->mapTo(window, QPoint(button->width(), 0)).x(), window->width())
            << "inside the window at its minimum width " << window->width();
    }

    // The import window's "From a File...": Qt's own open-file dialog, each file type whole.
    CommonDialog::setHandler({});
    action(window, "mnuImport")->trigger();
    auto* import = child<QDialog>(window, "frmImport");
    ASSERT_NE(import, nullptr);
    struct Type
    {
        QString text;
        int space, needed;
    };
    std::vector<Type> types;
    QTimer::singleShot(0, import, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            types.push_back({combo->currentText(), textSpace(combo),
                             combo->fontMetrics().horizontalAdvance(combo->currentText())});
        }
        dialog->reject();
    });
    child<QPushButton>(import, "cmdFromFile")->click();
    ASSERT_EQ(types.size(), 2u);
    for (const Type& type : types)
        EXPECT_GE(type.space, type.needed) << type.text.toStdString();
    import->close();
}

// Tahoma first: the others take it away for the rest of the run.
INSTANTIATE_TEST_SUITE_P(Fonts, TextFit, ::testing::Values("Tahoma", "Liberation Sans", "DejaVu Sans"));

} // namespace
