/*
 * Answers a request for help or the version in the terminal, and otherwise hands the arguments
 * unchanged to RunVeltrane. The terminal check comes first; its result says whether the process is
 * finished, and status then carries the exit code.
 */
#include "app/EntryRoutine.h"
#include "cli/ProgramNotice.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string helpText()
{
    return "Usage: Veltrane [OPTION]\n"
           "\n"
           "Opens Veltrane's window: a list of HTTP proxies, the desktop's proxy setting switched\n"
           "to one of them or off, and a browser pane that follows it. The proxy is turned off\n"
           "when Veltrane starts and when it ends. veltrane-proxy switches the same setting\n"
           "from a terminal.\n"
           "\n"
           "Options:\n"
           "  --help     this text, without opening the window\n"
           "  --version  the version and the licence, without opening the window\n"
           "Qt's own options (-platform, -display NAME, ...) are passed to Qt.\n"
           "\n"
           "Environment:\n"
           "  VELTRANE_PROXY_STORE  gnome or kde: the setting to write, instead of the one\n"
           "                        chosen for the desktop\n"
           "\n" +
           veltrane::LicenceNotice();
}

// --help and --version answer in the terminal and end; nothing of the window runs, so the
// proxy setting and the list stay as they are.
bool answeredInTerminal(int argc, char** argv, int& status)
{
    // Starts after the program's name and stops at the first option it knows: "--version --help"
    // prints the version only. Other arguments are passed over without complaint, since they may
    // be Qt's.
    for (int i = 1; i < argc; ++i) {
        std::string text;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            text = helpText();
        else if (std::strcmp(argv[i], "--version") == 0)
            text = veltrane::VersionText("Veltrane");
        else
            continue;
        // fputs may only fill the buffer, so the flush is checked as well; output that could not
        // be written, on a full disk for instance, ends with status 1.
        status = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    if (answeredInTerminal(argc, argv, status))
        return status;
    return RunVeltrane(argc, argv);
}
