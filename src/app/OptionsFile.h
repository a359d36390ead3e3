#pragma once

#include <QSettings>
#include <QString>

// The per-user settings store of the Options items: one INI file per application name, its flags
// kept as the texts "True" and "False".
namespace OptionsFile {

QSettings Store(const QString& applicationName);

// The store's file, for readers that do not go through Qt.
QString Path(const QString& applicationName);

// "True" or "False" in any letter case, blanks around it ignored; `fallback` for anything else,
// a missing value among it.
bool ReadFlag(const QString& applicationName, const QString& key, bool fallback);
void WriteFlag(const QString& applicationName, const QString& key, bool value);

// Stored at once, as the user chose it.
void Write(const QString& applicationName, const QString& key, const QString& text);

} // namespace OptionsFile
