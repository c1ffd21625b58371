#include "vborbit/fit_velocities.h"

#include <charconv>
#include <cmath>


#ifdef VBEPHEM_WITH_FIT
#include "fitting/velocity_fit.h"
#endif
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/output.h"

namespace vborbit {

std::optional<std::vector<measures::Velocity>> readVelocityFile(const std::string& path, const MeasuresReading& reading) {
  auto source = MeasuresFile::open(path, reading);
  if (!source) return std::nullopt;
  measures::MeasureFile file = measures::readMeasures(source->fromTheStart(), reading.options());
  if (!file.error.empty()) {
    fail("--rv " + text::shown(path) + ": " + file.error);
    return std::nullopt;
  }
  if (!file.badRows.empty()) {
    const measures::BadRow& bad = file.badRows.front();
    fail("--rv " + text::shown(path) + ":" + std::to_string(bad.line) + ": " + text::printable(bad.reason) +
         ": a file of velocities is taken whole or not at all");
    return std::nullopt;
  }
  if (file.velocities.empty()) {
    fail("--rv " + text::shown(path) + " holds no radial velocity");
    return std::nullopt;
  }
  for (const std::string& n : file.notes) standardError() << text::shown(path) << ": " << text::printable(n) << '\n';
  if (!file.measures.empty())
    standardError() << text::shown(path) << ": " << file.measures.size()
              << (file.measures.size() == 1 ? " measure" : " measures")
              << " of theta and rho read and not fitted (--rv takes the velocities; MEASURES the measures)\n";
  return std::move(file.velocities);
}

std::optional<fitting::Parallax> parallaxOption(const std::string& text) {
  std::string_view s = text;
  std::size_t cut = s.find(',');
  std::size_t skip = 1;
  if (cut == std::string_view::npos && (cut = s.find("\u00b1")) != std::string_view::npos) skip = 2;
  const auto number = [](std::string_view t, double& x) {
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), x);
    return error == std::errc() && end == t.data() + t.size() && !t.empty() && std::isfinite(x);
  };
  fitting::Parallax p;
  if (cut == std::string_view::npos || !number(s.substr(0, cut), p.value) || !number(s.substr(cut + skip), p.error) ||
      !(p.value > 0) || p.error < 0) {
    fail("--parallax takes P,SIGMA, a parallax above 0 and its error in milliarcseconds (54.2,0.8), not " + text);
    return std::nullopt;
  }
  return p;
}

std::string velocityRefusal(const std::string& path, const fitting::FitFailure& f, bool velocitiesAlone) {
  if (!velocitiesAlone || f.why != fitting::FitFailure::kTooFewMeasures) return {};
  return path + ": " + std::to_string(f.count) + (f.count == 1 ? " radial velocity" : " radial velocities") +
         " to fit a spectroscopic orbit to: too few for P, T0, e, omega, the semi-amplitudes, gamma and the offsets";
}

#ifdef VBEPHEM_WITH_FIT
void leaveOutTooFewVelocities(const std::string& path, std::vector<measures::Velocity>& velocities, const char* done) {
  if (velocities.empty() || velocities.size() >= fitting::fewestVelocities(velocities)) return;
  standardError() << text::shown(path) << ": " << velocities.size()
                  << (velocities.size() == 1 ? " radial velocity" : " radial velocities") << " read and not " << done
                  << ": too few to fix the semi-amplitudes, gamma and the offsets (at least "
                  << fitting::fewestVelocities(velocities) << ")\n";
  velocities.clear();
}
#endif

}  // namespace vborbit
