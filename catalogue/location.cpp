#include "catalogue/location.h"

#include <filesystem>

#include "catalogue/schema.h"

namespace catalogue {
namespace {

bool isFile(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

Location locateCatalogue(const std::optional<std::string>& asked, const std::optional<std::string>& named,
                         const std::string& installed) {
  std::vector<Place> places;
  if (asked) {
    places.push_back({*asked, Place::kAsked});
  } else if (named && !named->empty()) {
    places.push_back({*named, Place::kNamedElsewhere});
  } else {
    places.push_back({std::string("./") + kCatalogueFileName, Place::kCurrentDirectory});
    places.push_back({installed, Place::kInstalled});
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
