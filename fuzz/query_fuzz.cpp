// libFuzzer target: whatever text is given as a STAR, classify gives a query
// whose key fits its kind (digits without leading zeros for a catalogue
// number, ten characters for a WDS designation), and reading it as a star's
// name ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/designation.h"
#include "catalogue/star_names.h"
#include "text/plain_text.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "query_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const catalogue::Query q = catalogue::classify(text);
  switch (q.kind) {
    case catalogue::QueryKind::kAds:
    case catalogue::QueryKind::kHd:
    case catalogue::QueryKind::kHip:
      check(text::allDigits(q.key) && (q.key == "0" || q.key[0] != '0'), "a number key that is no number");
      break;
    case catalogue::QueryKind::kWds:
      check(q.key.size() == catalogue::kWdsLength, "a WDS key that is not ten characters");
      break;
    case catalogue::QueryKind::kName:
      break;
  }
  (void)catalogue::starName(text);
  (void)catalogue::readDesignation(text);
  return 0;
}
