#include "app/SingleInstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// XDG_RUNTIME_DIR is the user's private folder for such files; it is used only when it is really
// private (owned by the user, no access for others). Otherwise the user's cache folder in the home.
QString privateFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info
    {
    };
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
        return QFile::decodeName(runtime);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

} // namespace

SingleInstance::SingleInstance(const QString& applicationName)
    : m_path(QDir(privateFolder()).filePath(applicationName + QStringLiteral(".lock")))
{}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // stale only when its process is gone, however long it ran
    return m_lock->tryLock(0);
}
