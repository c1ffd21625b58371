// Where a program takes the catalogue from: the table it was asked for, else
// dblstars.dbf in the current directory, else the sample catalogue installed
// with the programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace catalogue {

// A place looked at, and what named it.
struct Place {
  enum From {
    kAsked,             // the command line's path
    kNamedElsewhere,    // the environment's path
    kCurrentDirectory,  // ./dblstars.dbf
    kInstalled,         // the sample installed with the programs
  };
  std::string path;
  From from = kAsked;
};

struct Location {
  std::string path;         // the catalogue to open; empty when none is there
  std::vector<Place> tried;  // every place looked at, in order
};

// A catalogue asked for on the command line (asked), or else named by the
// environment (named, when not empty), is the one meant: it is used when it
// is there and nothing else is tried when it is not. Without either,
// dblstars.dbf in the current directory, then each of the installed places
// in order (a place written twice, as two spellings of one path, is tried
// once). A place is there when it is a file (not a directory; symbolic
// links followed).
Location locateCatalogue(const std::optional<std::string>& asked, const std::optional<std::string>& named,
                         const std::vector<std::string>& installed);

}  // namespace catalogue
