#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The test for an earlier instance of the same program run by the same user. The lock lives in a
// folder only that user can write, so no other user can hold or fake it; a lock left by a process
// that died is taken over.
class SingleInstance final
{
public:
    explicit SingleInstance(const QString& applicationName);
    ~SingleInstance();

    // True when this process is now the only instance; false when another one runs.
    bool tryLock();

    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
