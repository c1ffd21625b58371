/*
 * Gives the place of the companion at each epoch as the spread over many sampled orbits rather
 * than from one orbit. isSamplesFile looks at the first line of a file to tell samples from a
 * fit's JSON; sampledEphemeris then reads the whole file, checks every orbit, prepares them once
 * and evaluates them together at each epoch. The rows are written as they are computed, in one of
 * three formats. Bad input is refused before any output begins, so after the heading only a place
 * that is not finite or a failing output cuts the rows short.
 */
#include "vborbit/sampled_ephemeris.h"

#include <filesystem>
#include <fstream>

#include "fitting/sampled_places.h"
#include "fitting/samples_file.h"
#include "text/input_file.h"
#include "text/json_writer.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/writing.h"

namespace vborbit {
namespace {

// The samples a file may hold: ten times what sample gives by default.
constexpr std::size_t kMostSamples = 100000;
// The longest header a samples' file has, with room to spare.
constexpr std::size_t kLongestHeader = 1024;

// Eleven columns: the epoch, then five for rho and five for theta. Their order must stay that of
// csvInterval: median, 68 % bounds, 95 % bounds.
const char* const kHeadCsv =
    "epoch,rho_arcsec,rho_p16,rho_p84,rho_p2.5,rho_p97.5,theta_deg,theta_p16,theta_p84,theta_p2.5,theta_p97.5";

// The upper bounds take a width of decimals + 4, room for three digits, the point and the
// decimals: 7 for rho with 3 decimals, 5 for theta with 1, as in 359.9. The heading in
// sampledEphemeris is spaced by hand for these widths and must change with them.
std::string intervalText(const fitting::Interval& i, int decimals) {
  return text::formatFixed(i.median, 9, decimals) + "  " + text::formatFixed(i.low68, 8, decimals) + " to " +
         text::formatFixed(i.high68, decimals + 4, decimals) + "  " + text::formatFixed(i.low95, 8, decimals) + " to " +
         text::formatFixed(i.high95, decimals + 4, decimals);
}

void csvInterval(Output& out, const fitting::Interval& i) {
  for (double x : {i.median, i.low68, i.high68, i.low95, i.high95}) out << ',' << text::shortestText(x);
}

void jsonInterval(text::JsonWriter& j, const char* key, const fitting::Interval& i) {
  j.key(key);
  j.beginObject();
  j.member("median", i.median);
  j.member("p16", i.low68);
  j.member("p84", i.high68);
  j.member("p2.5", i.low95);
  j.member("p97.5", i.high95);
  j.endObject();
}

}  // namespace

bool isSamplesFile(const std::string& path) {
  // A regular file only: a pipe or a device is read once, as a fit's JSON.
  std::error_code error;
  // The overload with an error code returns false for a missing path instead of throwing, and
  // leaves the message to whoever opens the file next.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line(kLongestHeader, '\0');
  in.read(line.data(), static_cast<std::streamsize>(line.size()));
  // A file shorter than the buffer ends the read early, so the line is cut to the bytes that came;
  // a file that did not open leaves it empty, and no newline is found.
  line.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t end = line.find('\n');
  if (end == std::string::npos) return false;
  line.resize(end);
  // A file saved with CRLF line ends keeps its '\r' before the newline, which would make the
  // header differ.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return fitting::isSamplesHeader(line);
}

// Needs e.orbitFile to be set, as it is dereferenced at once.
int sampledEphemeris(const Common& c, const Ephem& e, const sky::Epochs& epochs) {
  const std::string named = "--orbit " + text::shown(*e.orbitFile);
  if (e.errors) return fail("--errors is the fit's: a samples' file gives each epoch's intervals without it");
  text::InputFile file = text::InputFile::open(*e.orbitFile);
  if (file.problem() != text::InputFile::kNone) return fail(named + " " + file.problemText());
  const fitting::SamplesRead read = fitting::readSamples(file.stream(), kMostSamples);
  if (!read.problem.empty()) return fail(named + ": " + read.problem);
  // One orbit that cannot be computed refuses the whole file, since leaving it out would shift the
  // median and the intervals unnoticed.
  for (const fitting::Sample& s : read.samples)
    if (const std::string problem = core::elementsProblemText(s.elements); !problem.empty())
      return fail(named + " holds an orbit that cannot be computed: " + problem);
  const std::vector<core::PreparedOrbit> orbits = fitting::preparedOrbits(read.samples);
  const Format format = formatOf(c.format);
  const std::string shownFile = format == Format::kText ? text::printable(*e.orbitFile) : *e.orbitFile;
  // Holds a writer for JSON alone; whether it is set tells the steps below that there is a
  // document to flush or close.
  std::optional<text::JsonWriter> json;
  if (format == Format::kText) {
    standardOutput() << "the orbits sampled in " << shownFile << ": " << read.samples.size() << " samples\n"
              << "each epoch's rho and theta the samples' median with their 68 % and 95 % intervals\n"
              << "position angles for the equinox of the measures\n\n"
              << "     epoch  rho_arcsec         68 %                 95 %    theta_deg         68 %          "
                 "       95 %\n";
  } else if (format == Format::kCsv) {
    standardOutput() << kHeadCsv << '\n';
  } else {
    json.emplace(standardOutput());
    json->beginObject();
    json->member("format", "vborbit-sampled-ephem/1");
    json->member("samples_file", *e.orbitFile);
    json->member("samples", read.samples.size());
    json->member("position_angles", "measures");
    json->key("points");
    json->beginArray(text::JsonWriter::Layout::kLines);
  }
  // The state of the output is tested at each epoch, so a long ephemeris stops soon after its
  // reader has gone.
  for (std::uint64_t k = 0; k < epochs.count() && standardOutput(); ++k) {
    const fitting::SampledPlace p = fitting::sampledPlaceAt(orbits, epochs[k]);
    if (!p.finite) {
      // The writer is flushed before the stream beneath it, so that the points already computed
      // come out ahead of the failure.
      if (json) json->flush();
      standardOutput().flush();
      return fail(notFiniteAt(p.t));
    }
    if (format == Format::kText) {
      standardOutput() << text::formatFixed(p.t, 10, 3) << "  " << intervalText(p.rho, 3) << "  " << intervalText(p.theta, 1)
                << '\n';
    } else if (format == Format::kCsv) {
      standardOutput() << text::shortestFixedText(p.t);
      csvInterval(standardOutput(), p.rho);
      csvInterval(standardOutput(), p.theta);
      standardOutput() << '\n';
    } else {
      json->beginObject();
      json->key("epoch");
      json->epoch(p.t);
      jsonInterval(*json, "rho_arcsec", p.rho);
      jsonInterval(*json, "theta_deg", p.theta);
      json->endObject();
    }
  }
  if (json) {
    json->endArray();
    json->endObject();
    json->endDocument();
  }
  return finish();
}

}  // namespace vborbit
