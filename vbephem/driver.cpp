#include "vbephem/driver.h"

#include <cstddef>
#include <span>
#include <string>

#include "vbephem/catalogue_forms.h"
#include "vbephem/command_line.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "vbephem/output.h"
#include "vbephem/report.h"
#include "vbephem/run_end.h"
#include "core/solver.h"

namespace vbephem {
namespace {

constexpr int kElementsFormParameters = 10;

std::string sci(double x) { return text::formatScientific(x); }

void textLines(std::initializer_list<std::string_view> lines) {
  for (const auto text : lines) {
    writeText(text);
    endLine();
  }
}

// Parameter n as a real number; a parameter that is not one ends the run
// with the parameter message.
double readParameterReal(int n) {
  const text::ShortString parameter = commandLineParameter(n);
  const auto reading = text::parseReal(parameter.view());
  if (!reading.ok())
    refuse("Parameter " + std::to_string(n) + ": " + parameter.str() +
                " is no number, but should be!");
  return reading.value;
}

// "larger then" is the published text, kept on purpose.
void refuseStep(double step) {
  if (!(step > 0)) refuse("Step: " + sci(step) + " is to be larger then 0 years");
}

// Ten parameters or more: the seven elements, then the interval.
void readElementsForm(EphemerisRequest& request) {
  core::OrbitalElements& el = request.elements;
  double* const targets[kElementsFormParameters] = {
      &el.period, &el.periastronTime, &el.eccentricity, &el.semiaxis, &el.inclination,
      &el.node, &el.periastronLongitude, &request.first_time, &request.last_time, &request.step};
  for (int n = 1; n <= kElementsFormParameters; ++n) *targets[n - 1] = readParameterReal(n);
  refuseStep(request.step);
}

// One to nine parameters: the interval from parameters 2 to 4, tested before
// parameter 1 is looked at.
void readShortForm(EphemerisRequest& request) {
  const int count = parameterCount();
  if (count >= 2) request.first_time = readParameterReal(2);
  if (count >= 3) request.last_time = readParameterReal(3);
  if (count >= 4) request.step = readParameterReal(4);
  if (count >= 2) {
    if (!(request.last_time > request.first_time))
      refuse("To: " + sci(request.last_time) + " is to be larger than From: " +
                  sci(request.first_time));
    refuseStep(request.step);
  }
  fetchFromCatalogue(request);
}

// Epochs are reached by repeated addition, so the rounding of each sum decides
// whether an epoch close to the last one is still printed. A step too small
// to change the epoch would repeat it for ever: the run ends with a message
// after that epoch's line. The positions are computed a batch of epochs at a
// time (the solver works on several side by side) and printed in order.
void printEpochs(const EphemerisRequest& request) {
  constexpr std::size_t kBatch = 64;
  const core::PreparedOrbit orbit = core::prepareOrbit(request.elements);
  resetLineCount();
  double epochs[kBatch];
  core::EphemerisPoint points[kBatch];
  double t = request.first_time;
  bool stalled = false;
  while (!stalled && t <= request.last_time) {
    std::size_t count = 0;
    while (count < kBatch && t <= request.last_time) {
      epochs[count++] = t;
      const double next = static_cast<long double>(t) + request.step;
      stalled = next == t;
      if (stalled) break;
      t = next;
    }
    core::orbitPositions(orbit, std::span(epochs, count), std::span(points, count));
    for (std::size_t k = 0; k < count; ++k) printReportLine(points[k]);
  }
  if (stalled) refuse("Step: " + sci(request.step) + " does not advance the epoch" + sci(t));
}

void printIntroduction() {
  textLines({
      "         E F E M E R I D A   V I Z U Á L N Í   D V O J H V Ě Z D Y ",
      "         --------------------------------------------------------- ",
      "",
      " Lze spustit se sedmi parametry-elementy,",
      "   a navíc s ev. s třemi dalšími (od, do, krok - vše v letech),",
      " nebo oněch sedm elementů nahradit číslem záznamu v databázi,",
      "  ADS# či jménem dvojhvězdy (pole Name souboru dblstars.dbf).",
  });
}

// Elements the solver cannot work with (P = 0, e < 0, e >= 1) end the run
// with a message naming the element.
void checkElements(const core::OrbitalElements& el) {
  if (el.period == 0) refuse("Period: " + sci(el.period) + " is not to be 0 years");
  if (el.eccentricity < 0)
    refuse("Eccentricity: " + sci(el.eccentricity) + " is to be 0 or larger");
  if (el.eccentricity >= 1)
    refuse("Eccentricity: " + sci(el.eccentricity) + " is to be smaller than 1");
}

// The introduction, the command-line form, the interval and its tests, the
// catalogue fetch and the test of the elements; every refusal ends the run
// inside it.
EphemerisRequest prepareRun() {
  EphemerisRequest request;
  printIntroduction();
  const int count = parameterCount();
  if (count == 0) printUsage();
  if (count >= kElementsFormParameters) {
    readElementsForm(request);
  } else {
    readShortForm(request);
  }
  checkElements(request.elements);
  return request;
}

}  // namespace

void printUsage() {
  textLines({
      "",
      "vbephem [  { period/1a   periastron_passage/1a   eccentricity    semiaxis/1\"",
      "          inclination/1°   ascending_node_pos._angle   periastron_longitude }",
      "        | { {RecNO_in_dblstars.dbf} | {ADS#} | {Name_in_dblstars.dbf} } ]",
      "       [first_time/1a   last_time/1a   step/1a]",
      "",
      "  vbephem: separation and position angle of a visual binary from its orbit",
      "  Default interval is from 2000 to 2030 with step of 5 a",
      "",
      "  Written by the vbephem developers as free software for observers",
      "  of visual double stars.",
      "  Licensed under the MIT licence (see LICENSE); it comes with",
      "  no warranty of any kind.",
      "",
  });
  endRun(0);
}

void runEphemeris(int argc, const char* const* argv) {
  setCommandLine(argc, argv);
  const EphemerisRequest request = prepareRun();
  printReportHeader(request);
  printEpochs(request);
  if (request.listRecord) closeCatalogueRun(request);
  endRun(0);
}

}  // namespace vbephem
