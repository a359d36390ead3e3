#pragma once

#include <QString>

// A per-user XDG autostart entry: a .desktop file in ~/.config/autostart ($XDG_CONFIG_HOME/autostart)
// that the desktop runs at login, or, named as a system-wide entry, one that switches that entry off.
namespace AutostartEntry {

// The user's autostart folder.
QString Folder();
// The file of the entry with this file name (e.g. "veltrane.desktop").
QString PathOf(const QString& fileName);

bool Exists(const QString& fileName);
// Writes the entry atomically, creating the folder when missing. Empty on success, otherwise what
// went wrong in words.
QString Write(const QString& fileName, const QString& content);
// Removes the entry; empty on success (also when there was none).
QString Remove(const QString& fileName);

// A program path as one argument of an Exec line, quoted and escaped as desktop entries require.
QString ExecArgument(const QString& program);

} // namespace AutostartEntry
