/*
 * Keeps a single on/off flag in the settings store of the given application name, reading and
 * writing through OptionsFile with one shared key.
 */
#include "app/LoadMinimizedOption.h"

#include "app/OptionsFile.h"

namespace LoadMinimizedOption {
namespace {

const QString Key = QStringLiteral("Options/LoadMinimized");

} // namespace

bool Read(const QString& applicationName)
{
    return OptionsFile::ReadFlag(applicationName, Key, false);
}

void Write(const QString& applicationName, bool value)
{
    OptionsFile::WriteFlag(applicationName, Key, value);
}

} // namespace LoadMinimizedOption
