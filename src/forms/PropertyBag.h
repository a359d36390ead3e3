#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

// The saved settings of one control on a form: named values in the order they were written. Names
// are compared without regard to case, as the form's saved data holds them in lower case.
class PropertyBag final
{
public:
    using Entry = std::pair<QString, QVariant>;

    PropertyBag() = default;
    PropertyBag(std::initializer_list<Entry> entries);

    // The stored value, or defaultValue when the name is missing.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Replaces a value of the same name in its place, or adds it at the end. A value that holds
    // nothing (an invalid value, a null picture) is not stored, and removes one of that name.
    void WriteProperty(const QString& name, const QVariant& value);

    bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
    // The names in their order, as written.
    QStringList Names() const;
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    int IndexOf(const QString& name) const;
    static bool HoldsNothing(const QVariant& value);

    std::vector<Entry> m_entries;
};
