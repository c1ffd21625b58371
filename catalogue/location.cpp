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

Location locateCatalogue(const std::optional<std::string>& option, const char* variable,
                         const std::string& installed) {
  struct Place {
    std::string path, from;
  };
  std::vector<Place> places;
  if (option) {
    places.push_back({*option, "--catalogue"});
  } else if (variable != nullptr && *variable != '\0') {
    places.push_back({variable, kCatalogueVariable});
  } else {
    places.push_back({std::string("./") + kCatalogueFileName, "current directory"});
    places.push_back({installed, "installed sample"});
  }
  Location location;
  for (const Place& p : places) {
    location.tried.push_back(p.path + " (" + p.from + ")");
    if (isFile(p.path)) {
      location.path = p.path;
      break;
    }
  }
  return location;
}

std::string notFoundLine(const Location& location) {
  std::string line = "no catalogue: tried ";
  for (std::size_t i = 0; i < location.tried.size(); ++i) line += (i > 0 ? ", " : "") + location.tried[i];
  return line;
}

}  // namespace catalogue
