// The other names of stars by their Hipparcos (HIP) and HD numbers, as
// data/star-names.csv holds them (scripts/make_star_names.py): a header row
// naming the columns hip, hd and name, then one name a row, hd holding the
// HD numbers of the star's components parted by blanks.
#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vbcatalog {

class StarNames {
 public:
  // Reads the table: the empty text when it was read, else why not (no
  // header naming the columns, a row that is not one, by its line).
  std::string read(std::istream& in);

  // The names of the star of HIP number hip, or where it has none (or hip
  // is blank) of HD number hd, joined by ';' as many as fit in width bytes,
  // in the table's order; empty when there are none.
  std::string namesOf(std::string_view hip, std::string_view hd, std::size_t width) const;

  std::size_t size() const { return rows_; }

 private:
  std::map<std::string, std::vector<std::string>> byHip_, byHd_;
  std::size_t rows_ = 0;
};

}  // namespace vbcatalog
