/*
 * Keeps named settings in a flat list that reads and writes search with the same case-blind
 * comparison. Each name therefore occurs at most once, and replacing a value keeps the position
 * and the first spelling.
 */
#include "forms/PropertyBag.h"

#include <QImage>
#include <QPixmap>

PropertyBag::PropertyBag(std::initializer_list<Entry> entries)
{
    // Entries whose names differ only in case merge here, the later value winning.
    for (const Entry& entry : entries)
        WriteProperty(entry.first, entry.second);
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const int index = IndexOf(name);
    return index >= 0 ? m_entries[static_cast<std::size_t>(index)].second : defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value)
{
    const int index = IndexOf(name);
    if (HoldsNothing(value)) {
        // Erasing moves the later entries up, so their order holds.
        if (index >= 0)
            m_entries.erase(m_entries.begin() + index);
        return;
    }
    if (index >= 0)
        m_entries[static_cast<std::size_t>(index)].second = value;
    else
        m_entries.emplace_back(name, value);
}

QStringList PropertyBag::Names() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.first);
    return names;
}

int PropertyBag::IndexOf(const QString& name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool PropertyBag::HoldsNothing(const QVariant& value)
{
    if (!value.isValid())
        return true;
    // The type is checked first because value<QImage>() gives a null image for an unrelated type,
    // and a number would then count as nothing.
    if (value.metaType() == QMetaType::fromType<QImage>())
        return value.value<QImage>().isNull();
    if (value.metaType() == QMetaType::fromType<QPixmap>())
        return value.value<QPixmap>().isNull();
    return false;
}
