#pragma once

#include "app/QtWindowLoop.h"
#include "check/CheckResult.h"
#include "window/CheckResultsStore.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The last check of every entry (the window logic's CheckResultsStore) as the Qt side sees it: the
// list view's model hears of new results through `changed`.
class CheckResults final : public QObject
{
    Q_OBJECT

public:
    explicit CheckResults(const std::filesystem::path& file, QObject* parent = nullptr);

    veltrane::window::CheckResultsStore& store() { return m_store; }

    const veltrane::CheckResult* find(const std::string& entry) const { return m_store.find(entry); }
    void record(const std::vector<veltrane::CheckResult>& results) { m_store.record(results); }
    QString save() { return QString::fromStdString(m_store.save()); }
    std::int64_t now() const { return m_store.now(); }
    void setClock(std::function<std::int64_t()> clock) { m_store.setClock(std::move(clock)); }

signals:
    // The entries whose results are new (each once).
    void changed(const std::vector<std::string>& entries);

private:
    QtWindowLoop m_loop;
    veltrane::window::CheckResultsStore m_store;
};
