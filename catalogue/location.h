// Where vborbit takes its catalogue from: the table named on the command
// line, else the one the environment names, else dblstars.dbf in the current
// directory, else the sample catalogue installed with the programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace catalogue {

// The environment variable that names a catalogue.
constexpr const char* kCatalogueVariable = "VBORBIT_CATALOGUE";

struct Location {
  std::string path;                // the catalogue to open; empty when none is there
  std::vector<std::string> tried;  // every place looked at, each with where it came from
};

// A catalogue named by the command line (option) or the environment
// (variable, when set and not empty) is the one asked for: it is used when
// it is there and nothing else is tried when it is not. Without either,
// dblstars.dbf in the current directory, then installed. A place is there
// when it is a file (not a directory; symbolic links followed).
Location locateCatalogue(const std::optional<std::string>& option, const char* variable,
                         const std::string& installed);

// "no catalogue: tried A (where from), B (where from)" for a Location
// without a path.
std::string notFoundLine(const Location& location);

}  // namespace catalogue
