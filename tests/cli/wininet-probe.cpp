// Prints what WinINet holds for the LAN connection: "flags=N", "server=TEXT", "bypass=TEXT", one a
// line ("(none)" for a text that is not stored).

#include <cstdio>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wininet.h> // after windows.h, which it needs

int main()
{
    INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    char lan[] = "";
    INTERNET_PER_CONN_OPTION_LISTA list{};
    list.dwSize = sizeof(list);
    list.pszConnection = lan;
    list.dwOptionCount = 3;
    list.pOptions = options;
    DWORD size = sizeof(list);
    if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
        std::fprintf(stderr, "InternetQueryOption failed (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("flags=%lu\n", static_cast<unsigned long>(options[0].Value.dwValue));
    std::printf("server=%s\n", options[1].Value.pszValue ? options[1].Value.pszValue : "(none)");
    std::printf("bypass=%s\n", options[2].Value.pszValue ? options[2].Value.pszValue : "(none)");
    GlobalFree(options[1].Value.pszValue);
    GlobalFree(options[2].Value.pszValue);
    return 0;
}
