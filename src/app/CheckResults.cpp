#include "app/CheckResults.h"

CheckResults::CheckResults(const std::filesystem::path& file, QObject* parent)
    : QObject(parent), m_loop(this), m_store(file, m_loop)
{
    // The store lives as long as this object: nothing to take back.
    m_store.changed.add([this](const std::vector<std::string>& entries) { emit changed(entries); });
}
