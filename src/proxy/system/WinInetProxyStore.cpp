#include "proxy/system/WinInetProxyStore.h"

#include <string>
#include <vector>

#include <windows.h>
#include <wininet.h>

#include <QByteArray>

namespace veltrane {

namespace {

// The system's ANSI code page; characters it lacks become its default character.
std::string ansi(const std::string& utf8)
{
    return QString::fromStdString(utf8).toLocal8Bit().toStdString();
}

} // namespace

bool WinInetProxyStore::apply(const ProxyOptionList& list)
{
    m_error.clear();
    // The copies live until the call returns; an empty name is the LAN connection.
    std::string connection = ansi(list.connectionName());
    std::vector<std::string> texts;
    texts.reserve(list.optionCount()); // no reallocation: the options point into these strings
    std::vector<INTERNET_PER_CONN_OPTIONA> options(list.optionCount());
    for (std::size_t i = 0; i < list.optionCount(); ++i) {
        const ProxyOptionList::Option& option = list.options()[i];
        options[i].dwOption = option.option;
        if (option.option == ProxyOptionList::PerConnFlags) {
            options[i].Value.dwValue = option.number;
        } else {
            texts.push_back(ansi(option.text));
            options[i].Value.pszValue = texts.back().data();
        }
    }

    INTERNET_PER_CONN_OPTION_LISTA optionList{};
    optionList.dwSize = sizeof(optionList);
    optionList.pszConnection = connection.data();
    optionList.dwOptionCount = static_cast<DWORD>(options.size());
    optionList.dwOptionError = 0;
    optionList.pOptions = options.data();

    if (!InternetSetOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &optionList,
                            sizeof(optionList))) {
        m_error = QStringLiteral("InternetSetOption refused the option list (error %1)").arg(GetLastError());
        return false;
    }
    return true;
}

void WinInetProxyStore::settingsChanged()
{
    InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
}

void WinInetProxyStore::refresh()
{
    InternetSetOptionA(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

} // namespace veltrane
