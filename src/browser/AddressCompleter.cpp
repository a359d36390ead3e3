#include "browser/AddressCompleter.h"

#include "browser/AddressHistory.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringListModel>

#include <algorithm>

namespace {

// What one keystroke may cost in a folder of any size: the offers shown, and the entries read to
// find them.
constexpr int MaxFolderEntries = 100;
constexpr int MaxEntriesRead = 5000;

struct FolderEntry
{
    QString name;
    bool isDir;
};

// The first entries of the folder, in the folder's own order, whose names begin with start: the
// reading stops once enough are found, so a large folder is never listed whole.
QList<FolderEntry> matchingEntries(const QString& folder, const QString& start)
{
    QList<FolderEntry> found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot);
    for (int read = 0; read < MaxEntriesRead && found.size() < MaxFolderEntries && entries.hasNext();
         ++read) {
        entries.next();
        const QString name = entries.fileName();
        if (name.startsWith(start))
            found.append({name, entries.fileInfo().isDir()});
    }
    // Folders first, then by name, as a listing shows them.
    std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.isDir != b.isDir ? a.isDir : a.name < b.name;
    });
    return found;
}

// The folder entries that begin with the path typed; the offers keep the text's own form.
QStringList pathOffers(const QString& text)
{
    QString prefix; // what the text has before the path proper
    QString path = text;
    if (text.startsWith(QLatin1String("file://"))) {
        prefix = QStringLiteral("file://");
        path = text.mid(prefix.size());
    }
    QString shownHome;
    if (path.startsWith(QLatin1String("~/"))) {
        shownHome = QStringLiteral("~");
        path = QDir::homePath() + path.mid(1);
    }
    if (!path.startsWith(QLatin1Char('/')))
        return {};

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString start = path.mid(slash + 1);
    const QString shownFolder =
        shownHome.isEmpty() ? folder : shownHome + folder.mid(QDir::homePath().size());
    QStringList offers;
    for (const FolderEntry& entry : matchingEntries(folder, start))
        offers.append(prefix + shownFolder + entry.name + (entry.isDir ? QStringLiteral("/") : QString()));
    return offers;
}

void addMatching(QStringList& offers, const QStringList& addresses, const QString& text)
{
    for (const QString& address : addresses) {
        if (address.startsWith(text, Qt::CaseInsensitive) && address != text && !offers.contains(address))
            offers.append(address);
    }
}

} // namespace

AddressCompleter::AddressCompleter(AddressHistory* history, QLineEdit* box)
    : QCompleter(box), m_history(history), m_model(new QStringListModel(this))
{
    setModel(m_model);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    setModelSorting(QCompleter::UnsortedModel);
    box->setCompleter(this);
    // Offers follow what the user types, not what the program writes into the box.
    connect(box, &QLineEdit::textEdited, this, &AddressCompleter::update);
}

QStringList AddressCompleter::offersFor(const QString& text) const
{
    if (text.isEmpty())
        return {};
    QStringList offers;
    addMatching(offers, m_history->typed(), text);
    addMatching(offers, m_history->visited(), text);
    offers += pathOffers(text);
    return offers;
}

void AddressCompleter::update(const QString& text)
{
    m_model->setStringList(offersFor(text));
}
