// vbcatalog's run: the catalogue table built from INPUT and written to
// OUTPUT, what was skipped and why reported on standard error.
#pragma once

#include <optional>
#include <string>

namespace vbcatalog {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // nothing could be converted, or the table could not be written
constexpr int kExitUsage = 2;    // the command line is wrong

// The --names that asks for no names.
constexpr const char* kNoNames = "none";

struct Options {
  std::string input, output = "dblstars.dbf";
  std::string format;  // orb6, csv or dbf; empty: told by INPUT's content
  // The table of star names (star_names.h), kNoNames, or nothing for the
  // one installed with the programs.
  std::optional<std::string> names;
};

// Converts options.input into the table options.output; the exit status.
int convert(const Options& options);

}  // namespace vbcatalog
