#include "catalogue/opening.h"

#include <cstring>

#include "catalogue/location.h"

namespace catalogue {
namespace {

// "no catalogue: tried A (where from), B (where from)".
std::string notFoundLine(const Location& location, const PlaceNames& names) {
  std::string line = "no catalogue: tried ";
  for (std::size_t i = 0; i < location.tried.size(); ++i) {
    const Place& p = location.tried[i];
    const std::string from = p.from == Place::kAsked             ? names.asked
                             : p.from == Place::kNamedElsewhere  ? names.named
                             : p.from == Place::kCurrentDirectory ? "current directory"
                                                                  : "installed sample";
    line += (i > 0 ? ", " : "") + p.path + " (" + from + ")";
  }
  return line;
}

// Why the table at path cannot be the catalogue.
std::string openProblem(const std::string& path, const dbase::OpenFailure& failure) {
  switch (failure.kind) {
    case dbase::OpenFailure::kCannotOpen: return path + " cannot be read: " + std::strerror(failure.systemError);
    case dbase::OpenFailure::kShortRead: return path + " is no dBase III table: it ends before the header it declares";
    case dbase::OpenFailure::kMisshapen: return path + " cannot be read: " + failure.why;
    case dbase::OpenFailure::kNotAFile:
    case dbase::OpenFailure::kNotATable: break;
  }
  return path + " is no dBase III table this program can read";
}

}  // namespace

Opened openCatalogue(const std::optional<std::string>& asked, const std::optional<std::string>& named,
                     const std::vector<std::string>& installed, const PlaceNames& names) {
  const Location where = locateCatalogue(asked, named, installed);
  if (where.path.empty()) return {std::nullopt, notFoundLine(where, names)};
  // Read strictly: a header that does not describe its file would make
  // records counted but missing, or read from the wrong places, look like a
  // star that is not there. Scans go through the table 256 KiB at a time,
  // a block that stays in the processor's cache while it is looked at.
  constexpr dbase::Reading kStrictInBlocks{.strict = true, .blockSize = std::size_t{1} << 18};
  dbase::Opening opening = dbase::Table::open(where.path, kStrictInBlocks);
  if (!opening.table) return {std::nullopt, openProblem(where.path, opening.failure)};
  return {Catalogue(std::move(*opening.table)), {}};
}

}  // namespace catalogue
