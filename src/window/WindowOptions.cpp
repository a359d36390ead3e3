/*
 * Turns entries of the settings file into typed options and back. No value is held between calls:
 * each getter asks the file object again and names the default to use, and the setters can be
 * const because they change the file, not this object. A rotation that is not offered, a blank
 * host name or check options with a problem give way to defaults on reading.
 */
#include "window/WindowOptions.h"

#include "check/CheckSettings.h"
#include "proxy/AsciiText.h"

#include <charconv>

namespace veltrane::window {
namespace {

constexpr const char* Options = "Options";

std::string host(const SettingsFile& file, const char* key, const char* fallback)
{
    const std::optional<std::string> value = file.read("WebAddresses", key);
    // A missing key and one holding only blanks both end as empty text and give the fallback.
    // `text` is a view that owns no characters, hence the copy returned.
    const std::string_view text = value ? veltrane::TrimBlanks(*value) : std::string_view();
    return text.empty() ? std::string(fallback) : std::string(text);
}

} // namespace

bool WindowOptions::loadMinimized() const
{
    return m_file.readFlag(Options, "LoadMinimized", false);
}

void WindowOptions::setLoadMinimized(bool on) const
{
    m_file.writeFlag(Options, "LoadMinimized", on);
}

bool WindowOptions::repairAtLogin() const
{
    return m_file.readFlag(Options, "RepairAtLogin", true);
}

void WindowOptions::setRepairAtLogin(bool on) const
{
    m_file.writeFlag(Options, "RepairAtLogin", on);
}

bool WindowOptions::randomWorkingOnly() const
{
    return m_file.readFlag(Options, "RandomWorkingOnly", true);
}

void WindowOptions::setRandomWorkingOnly(bool on) const
{
    m_file.writeFlag(Options, "RandomWorkingOnly", on);
}

int WindowOptions::rotateMinutes() const
{
    const std::optional<std::string> value = m_file.read(Options, "RotateMinutes");
    if (!value)
        return 0;
    const std::string_view text = veltrane::TrimBlanks(*value);
    int minutes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
    // Parsing stops at the first character that is no digit: "10x" yields 10 with `end` short of
    // the text's end, so it counts as off. Empty or overflowing text sets `error`.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    for (const int choice : RotateChoices) {
        if (minutes == choice)
            return minutes;
    }
    return 0;
}

void WindowOptions::setRotateMinutes(int minutes) const
{
    // Stored unchecked; the choices are enforced on reading, so 7 written here reads back as 0.
    m_file.write(Options, "RotateMinutes", std::to_string(minutes));
}

bool WindowOptions::failoverOnError() const
{
    return m_file.readFlag(Options, "FailoverOnError", false);
}

void WindowOptions::setFailoverOnError(bool on) const
{
    m_file.writeFlag(Options, "FailoverOnError", on);
}

veltrane::CheckOptions WindowOptions::checkOptions() const
{
    // The same reader as veltrane-proxy's, on the file of this application name.
    const veltrane::CheckOptions options = veltrane::CheckSettings::read(m_file.path()).options();
    // One problem discards the whole set, including the values that were fine.
    if (veltrane::ProxyChecker::problemWith(options))
        return {};
    return options;
}

std::string WindowOptions::counterPage() const
{
    return "http://" + host(m_file, "CounterPageHost", "example.com");
}

std::string WindowOptions::productPage() const
{
    return "http://" + host(m_file, "ProductPageHost", "example.org") + "/?page=veltrane";
}

} // namespace veltrane::window
