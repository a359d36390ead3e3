/*
 * Translates between the program's UTF-8 option lists and the ANSI structures of WinINet. All
 * traffic goes through the two function pointers m_set and m_query: apply() builds a native option
 * array from the list, read() queries three options back, and saveForRollback() joins the two by
 * feeding an earlier reading to apply() again. Text passes through UTF-16 on its way between the
 * code pages, as Windows has no direct conversion.
 */
#include "proxy/system/WinInetProxyStore.h"

#include <vector>

namespace veltrane {

namespace {

std::wstring wide(const std::string& text, UINT codePage)
{
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures and the second fills the buffer. As the size is passed
    // explicitly, no terminator is counted; the string supplies its own.
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), length);
    return out;
}

std::string narrow(const std::wstring& text, UINT codePage)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The last two arguments must be null for CP_UTF8, which rejects a default character; for the
    // ANSI code page null selects the system's own.
    const int length = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace

WinInetProxyStore::WinInetProxyStore(SetOption setOption, QueryOption queryOption)
    : m_set(setOption), m_query(queryOption)
{}

std::string WinInetProxyStore::toAnsi(const std::string& utf8)
{
    return narrow(wide(utf8, CP_UTF8), CP_ACP);
}

std::string WinInetProxyStore::fromAnsi(const char* ansi)
{
    // A null pointer reads as empty text, so an option WinINet left unset needs no special case in
    // read().
    return ansi ? narrow(wide(ansi, CP_ACP), CP_UTF8) : std::string();
}

bool WinInetProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    // The copies live until the call returns; an empty name is the LAN connection.
    std::string connection = toAnsi(list.connectionName());
    std::vector<std::string> texts;
    texts.reserve(list.optionCount()); // no reallocation: the options point into these strings
    std::vector<INTERNET_PER_CONN_OPTIONA> options(list.optionCount());
    for (std::size_t i = 0; i < list.optionCount(); ++i) {
        const ProxyOptionList::Option& option = list.options()[i];
        options[i].dwOption = option.option;
        if (option.option == ProxyOptionList::PerConnFlags) {
            // Value is a union, so the option's kind decides which member is valid: the flags
            // travel as a number, everything else as a pointer to text.
            options[i].Value.dwValue = option.number;
        } else {
            texts.push_back(toAnsi(option.text));
            // Short strings keep their characters inside the string object, so a growing vector
            // would leave this pointer dangling. The reservation is an upper bound: three options
            // of which one is the flags put two strings here.
            options[i].Value.pszValue = texts.back().data();
        }
    }

    INTERNET_PER_CONN_OPTION_LISTA optionList{};
    optionList.dwSize = sizeof(optionList);
    optionList.pszConnection = connection.data();
    optionList.dwOptionCount = static_cast<DWORD>(options.size());
    optionList.dwOptionError = 0;
    optionList.pOptions = options.data();

    if (!m_set(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &optionList, sizeof(optionList))) {
        m_error =
            "InternetSetOption refused the option list (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    return true;
}

void WinInetProxyStore::settingsChanged()
{
    m_set(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
}

void WinInetProxyStore::refresh()
{
    m_set(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

std::optional<ProxyReading> WinInetProxyStore::read()
{
    m_error.clear();
    INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    // The structure wants a pointer to writable characters, hence an array and not a literal.
    char lan[] = "";
    INTERNET_PER_CONN_OPTION_LISTA optionList{};
    optionList.dwSize = sizeof(optionList);
    optionList.pszConnection = lan;
    optionList.dwOptionCount = 3;
    optionList.pOptions = options;
    DWORD size = sizeof(optionList);
    if (!m_query(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &optionList, &size)) {
        m_error = "InternetQueryOption gave no settings (error " + std::to_string(::GetLastError()) + ")";
        return std::nullopt;
    }
    // WinINet allocates the texts; they are the caller's to free.
    ProxyReading reading;
    // The answers sit at the positions the options were asked in: 0 flags, 1 server, 2 bypass. The
    // texts are copied before they are freed below.
    reading.flags = options[0].Value.dwValue;
    reading.server = fromAnsi(options[1].Value.pszValue);
    reading.bypass = fromAnsi(options[2].Value.pszValue);
    ::GlobalFree(options[1].Value.pszValue);
    ::GlobalFree(options[2].Value.pszValue);
    return reading;
}

SystemProxyStore::Rollback WinInetProxyStore::saveForRollback()
{
    const std::optional<ProxyReading> before = read();
    if (!before) {
        return {};
    }
    // The reading is held by value but the store by pointer, so the store must outlive the
    // closure. Running it goes through apply() and therefore also resets m_error.
    return [this, before = *before] {
        return apply(ProxyOptionList::forSettings("", before.flags, before.server, before.bypass));
    };
}

} // namespace veltrane
