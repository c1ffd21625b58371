#include "vborbit/fit_file.h"

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/solver.h"
#include "vborbit/common.h"

namespace vborbit {
namespace {

using Json = nlohmann::json;

// The members of the file that are read. A fit's JSON also carries every
// measure's residuals, as many as the measures: the parser drops them as it
// goes, so that reading a large fit holds no more than the orbit.
bool kept(int depth, Json::parse_event_t event, const Json& parsed) {
  if (depth == 1 && event == Json::parse_event_t::key) {
    const std::string& key = parsed.get_ref<const std::string&>();
    return key == "measures" || key == "elements" || key == "order" || key == "covariance";
  }
  return true;
}

bool finiteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Why the members read are no fitted orbit; empty when they are one.
std::string problemOf(const Json& fit) {
  if (!fit.is_object() || !fit.contains("elements") || !fit["elements"].is_object() || !fit.contains("covariance"))
    return "it holds no fitted orbit (the JSON vborbit fit writes)";
  if (!fit.contains("order") || fit["order"] != Json(kFitElementKeys))
    return "its \"order\" is not that of the seven elements of a fit";
  for (const char* const key : kFitElementKeys) {
    const Json& e = fit["elements"].value(std::string(key), Json());
    if (!e.is_object() || !finiteNumber(e.value("value", Json())) || !finiteNumber(e.value("error", Json())))
      return "its element \"" + std::string(key) + "\" has no finite value and error";
  }
  const Json& c = fit["covariance"];
  if (!c.is_array() || c.size() != kFitElementKeys.size()) return "its covariance is not a 7 by 7 matrix";
  for (std::size_t j = 0; j < kFitElementKeys.size(); ++j) {
    if (!c[j].is_array() || c[j].size() != kFitElementKeys.size()) return "its covariance is not a 7 by 7 matrix";
    for (const Json& x : c[j])
      if (!finiteNumber(x)) return "its covariance holds something other than finite numbers";
  }
  for (std::size_t j = 0; j < kFitElementKeys.size(); ++j) {
    if (c[j][j].get<double>() < 0) return "its covariance has a negative variance";
    for (std::size_t k = 0; k < j; ++k)
      if (c[j][k].get<double>() != c[k][j].get<double>()) return "its covariance is not symmetric";
  }
  return {};
}

FittedOrbitFile orbitOf(const std::string& path, const Json& fit) {
  FittedOrbitFile f;
  f.path = path;
  if (fit.contains("measures") && fit["measures"].is_string()) f.measures = fit["measures"].get<std::string>();
  std::array<double, 7> values{};
  std::array<std::optional<double>, 7> errors;
  for (std::size_t k = 0; k < kFitElementKeys.size(); ++k) {
    const Json& e = fit["elements"][std::string(kFitElementKeys[k])];
    values[k] = e["value"].get<double>();
    errors[k] = e["error"].get<double>();
    for (std::size_t j = 0; j < kFitElementKeys.size(); ++j) f.covariance[k][j] = fit["covariance"][k][j].get<double>();
  }
  f.elements = {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
  f.errors = {errors[0], errors[1], errors[2], errors[3], errors[4], errors[5], errors[6]};
  return f;
}

}  // namespace

std::optional<FittedOrbitFile> readFitFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail("--orbit " + path + " cannot be read");
    return std::nullopt;
  }
  Json fit;
  try {
    fit = Json::parse(in, kept);
  } catch (const Json::exception&) {
    fail("--orbit " + path + " is no JSON: give the JSON that vborbit fit --format json writes");
    return std::nullopt;
  }
  if (const std::string problem = problemOf(fit); !problem.empty()) {
    fail("--orbit " + path + ": " + problem);
    return std::nullopt;
  }
  FittedOrbitFile f = orbitOf(path, fit);
  if (const std::string problem = core::elementsProblemText(f.elements); !problem.empty()) {
    fail("--orbit " + path + " cannot be computed: " + problem);
    return std::nullopt;
  }
  return f;
}

}  // namespace vborbit
