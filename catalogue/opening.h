// The catalogue a caller asked for, or found where the programs look for
// one (location.h), opened for its searches, or why it cannot be.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace catalogue {

// What names each place in a message: the caller's asked path (a command
// line's "--catalogue") and the environment's variable.
struct PlaceNames {
  std::string asked, named;
};

struct Opened {
  std::optional<Catalogue> catalogue;
  std::string error;  // why there is none: "no catalogue: tried ...", or why the table cannot be read
};

// The catalogue locateCatalogue finds, opened strictly (a header that does
// not describe its file is refused) and scanned in blocks.
Opened openCatalogue(const std::optional<std::string>& asked, const std::optional<std::string>& named,
                     const std::vector<std::string>& installed, const PlaceNames& names);

}  // namespace catalogue
