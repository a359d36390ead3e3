#pragma once

#include <QCompleter>

class AddressHistory;
class QLineEdit;
class QStringListModel;

// Completion for the address box: typed addresses and visited pages that begin with the text, and
// the entries of the folder a typed path ("/…", "~/…", "file:///…") points into.
class AddressCompleter final : public QCompleter
{
    Q_OBJECT

public:
    AddressCompleter(AddressHistory* history, QLineEdit* box);

    // The offers for a text, in the order shown.
    QStringList offersFor(const QString& text) const;

private:
    void update(const QString& text);

    AddressHistory* m_history;
    QStringListModel* m_model;
};
