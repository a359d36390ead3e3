/*
 * Reads and writes single values of an INI-style settings file. Nothing is cached: a read parses
 * the file anew, and a write reads the whole text, changes one value in it and replaces the file
 * atomically. The flag methods go through the text ones.
 */
#include "window/SettingsFile.h"

#include "check/CheckSettings.h"
#include "check/IniSection.h"
#include "proxy/AsciiText.h"
#include "proxy/AtomicFile.h"
#include "proxy/NativeFile.h"
#include "proxy/ProxyListFile.h"

#include <system_error>

namespace veltrane::window {
namespace {

// Folds only A to Z, so the outcome does not depend on the locale.
bool sameLetters(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(text[i]) != lower(word[i]))
            return false;
    }
    return true;
}

} // namespace

SettingsFile SettingsFile::For(const std::string& applicationName)
{
    return SettingsFile(veltrane::SettingsFileOf(applicationName));
}

std::optional<std::string> SettingsFile::read(const std::string& section, const std::string& key) const
{
    std::string text;
    if (modFunctions::ReadWholeFile(m_file, text).status != modFunctions::ReadStatus::Read)
        return std::nullopt;
    const std::map<std::string, std::string> keys = veltrane::ReadIniSection(text, section);
    const auto found = keys.find(key);
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

// " true " reads as true; a missing key or other text such as "1" gives the fallback.
bool SettingsFile::readFlag(const std::string& section, const std::string& key, bool fallback) const
{
    const std::optional<std::string> value = read(section, key);
    if (!value)
        return fallback;
    const std::string_view text = veltrane::TrimBlanks(*value);
    if (sameLetters(text, "True"))
        return true;
    if (sameLetters(text, "False"))
        return false;
    return fallback;
}

// Returns an empty string on success, otherwise the error. The old content is needed because the
// file is replaced as a whole: text not read here would be lost.
std::string SettingsFile::write(const std::string& section, const std::string& key,
                                const std::string& text) const
{
    std::string content;
    const modFunctions::ReadResult read = modFunctions::ReadWholeFile(m_file, content);
    if (read.status == modFunctions::ReadStatus::Unreadable)
        return read.error; // whatever it holds stays
    // The failure is not reported here: without the folder the replacement below fails and returns
    // its own error.
    std::error_code ignored;
    std::filesystem::create_directories(m_file.parent_path(), ignored);
    const std::string updated = veltrane::WithIniValue(content, section, key, text);
    const veltrane::AtomicWriteResult written =
        veltrane::ReplaceFileAtomically(m_file, [&](const auto& sink) { return sink(updated); });
    return written.ok ? std::string() : written.error;
}

// Writes the words that readFlag recognises.
std::string SettingsFile::writeFlag(const std::string& section, const std::string& key, bool value) const
{
    return write(section, key, value ? "True" : "False");
}

} // namespace veltrane::window
