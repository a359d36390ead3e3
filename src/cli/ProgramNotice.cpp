/*
 * Holds the version and licence texts that the command line prints, with the version taken from a
 * single macro.
 */
#include "cli/ProgramNotice.h"

namespace veltrane {

std::string ProgramVersion()
{
    // The macro must expand to something a std::string can be made from, such as a string literal;
    // without it this does not compile.
    return VELTRANE_VERSION;
}

std::string VersionText(const std::string& program)
{
    return program + " " + ProgramVersion() +
           "\n"
           "Copyright (C) 2026 The Veltrane developers\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string LicenceNotice()
{
    // The adjacent literals join into one text. Its last line ends with a line break too, so help
    // can close with this notice as it stands.
    return "This program is free software: you can redistribute it and/or modify it under the\n"
           "terms of the GNU General Public License as published by the Free Software\n"
           "Foundation, either version 3 of the License, or (at your option) any later version.\n"
           "It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY;\n"
           "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR\n"
           "PURPOSE. See the GNU General Public License for more details\n"
           "(/usr/share/common-licenses/GPL-3 on Debian, <https://www.gnu.org/licenses/>).\n";
}

} // namespace veltrane
