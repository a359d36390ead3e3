#pragma once

#include <string>

namespace veltrane {

// The version both programs report: the project's version.
std::string ProgramVersion();

// What --version prints for `program`: its name and version, the copyright, the licence in a line
// and the warranty disclaimer, as GNU programs word it.
std::string VersionText(const std::string& program);

// The licence's short notice that ends --help of both programs.
std::string LicenceNotice();

} // namespace veltrane
