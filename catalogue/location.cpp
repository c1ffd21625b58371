/*
 * Lists the places where the catalogue may be and takes the first that is a file. A path asked
 * for, or else a non-empty named one, is the whole list; otherwise the current directory comes
 * before the installed places.
 */
#include "catalogue/location.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/schema.h"

namespace catalogue {
namespace {

bool isFile(const std::string& path) {
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

Location locateCatalogue(const std::optional<std::string>& asked, const std::optional<std::string>& named,
                         const std::vector<std::string>& installed) {
  std::vector<Place> places;
  if (asked) {
    places.push_back({*asked, Place::kAsked});
  } else if (named && !named->empty()) {
    places.push_back({*named, Place::kNamedElsewhere});
  } else {
    places.push_back({std::string("./") + kCatalogueFileName, Place::kCurrentDirectory});
    std::vector<std::string> seen;
    for (const std::string& path : installed) {
      // Only the spelling is normalised ("a/../b" becomes "b"); symbolic links are not resolved.
      const std::string normal = std::filesystem::path(path).lexically_normal().string();
      if (std::find(seen.begin(), seen.end(), normal) != seen.end()) continue;
      seen.push_back(normal);
      places.push_back({normal, Place::kInstalled});
    }
  }
  Location location;
  for (const Place& p : places) {
    location.tried.push_back(p);
    if (isFile(p.path)) {
      location.path = p.path;
      break;
    }
  }
  return location;
}

}  // namespace catalogue
