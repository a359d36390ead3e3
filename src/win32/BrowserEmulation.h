#pragma once

#include <string>

namespace win32 {

// Left alone, a hosted WebBrowser control renders pages in its oldest compatibility mode. Programs
// that host it name their executable under the user's FEATURE_BROWSER_EMULATION key with the newest
// document mode; this writes that per-user value when it is missing and leaves one the user set.
namespace BrowserEmulation {

inline constexpr unsigned long NewestDocumentMode = 11001;

void EnsureNewestMode(const std::wstring& executableName);

} // namespace BrowserEmulation

} // namespace win32
