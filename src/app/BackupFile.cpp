/*
 * Translates between the QString fields of BackupFile and the filesystem paths of ListFilePlan.
 * The rules for choosing places stay in ListFilePlan: locate() and leaveAlone() convert their
 * arguments, let the plan decide and convert the outcome back.
 */
#include "app/BackupFile.h"

#include <filesystem>

namespace {

std::filesystem::path pathOf(const QString& text)
{
    // Both directions go through UTF-16, QString's own encoding, so no narrow locale encoding
    // comes between. An empty text gives an empty path and the reverse, which keeps the meaning of
    // the fields that may be empty.
    return std::filesystem::path(text.toStdU16String());
}

QString textOf(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

} // namespace

BackupFile BackupFile::From(const veltrane::window::ListFilePlan& plan)
{
    BackupFile file;
    file.readPath = textOf(plan.readPath);
    file.writePath = textOf(plan.writePath);
    file.fallbackPath = textOf(plan.fallbackPath);
    file.setAsidePath = textOf(plan.setAsidePath);
    for (const std::filesystem::path& place : plan.saveOrder)
        file.saveOrder.append(textOf(place));
    return file;
}

// The mirror of From(): a field missing from either one would be lost in leaveAlone(), which sends
// the whole struct through both.
veltrane::window::ListFilePlan BackupFile::plan() const
{
    veltrane::window::ListFilePlan plan;
    plan.readPath = pathOf(readPath);
    plan.writePath = pathOf(writePath);
    plan.fallbackPath = pathOf(fallbackPath);
    plan.setAsidePath = pathOf(setAsidePath);
    for (const QString& place : saveOrder)
        plan.saveOrder.push_back(pathOf(place));
    return plan;
}

BackupFile BackupFile::locate(const QString& programFolder, const QString& applicationName)
{
    return From(veltrane::window::ListFilePlan::locate(pathOf(programFolder), applicationName.toStdString()));
}

BackupFile BackupFile::locate(const QString& programFolder, const QString& userFolder,
                              bool programFolderWritable)
{
    return From(veltrane::window::ListFilePlan::locate(pathOf(programFolder), pathOf(userFolder),
                                                       programFolderWritable));
}

void BackupFile::leaveAlone(const QString& path)
{
    veltrane::window::ListFilePlan changed = plan();
    changed.leaveAlone(pathOf(path));
    *this = From(changed);
}

QString BackupFile::setAsideName()
{
    return QString::fromStdString(veltrane::window::ListFilePlan::setAsideName());
}
