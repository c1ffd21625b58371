#include "vborbit/fit_file.h"

#include "text/input_file.h"
#include "text/plain_text.h"
#include "vborbit/common.h"

namespace vborbit {

std::optional<fitting::FittedOrbitFile> readFitFile(const std::string& path) {
  const std::string named = "--orbit " + text::shown(path);
  text::InputFile file = text::InputFile::open(path);
  if (file.problem() != text::InputFile::kNone) {
    const bool opened = file.problem() != text::InputFile::kCannotOpen;
    fail(named + " " + file.problemText() + (opened ? ", no fit's JSON" : ""));
    return std::nullopt;
  }
  fitting::FitFileReading r = fitting::readFitFile(file.stream());
  if (r.orbit) return std::move(r.orbit);
  switch (r.problem) {
    case fitting::FitFileReading::kReadFailed: fail(named + " cannot be read: " + r.why); break;
    case fitting::FitFileReading::kTooLarge:
      fail(named + " is longer than " + std::to_string(fitting::kMostFitFileBytes) + " bytes, which no fit's JSON is");
      break;
    case fitting::FitFileReading::kOutOfMemory:
      fail(named + " cannot be read: it needs more memory than this process may have");
      break;
    case fitting::FitFileReading::kNoJson:
      fail(named + " is no JSON (" + r.why + "): give the JSON that vborbit fit --format json writes");
      break;
    case fitting::FitFileReading::kNumberBeyondRange:
      fail(named + " holds the number " + text::shown(r.why) + ", beyond the range of a double: no fit writes it");
      break;
    case fitting::FitFileReading::kNoFittedOrbit: fail(named + ": " + r.why); break;
    case fitting::FitFileReading::kCannotBeComputed: fail(named + " cannot be computed: " + r.why); break;
    case fitting::FitFileReading::kNone: break;
  }
  return std::nullopt;
}

}  // namespace vborbit
