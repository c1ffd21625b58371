// Residuals of measures against an orbit: observed minus computed (O − C) in
// position angle, in separation and as a distance on the sky, and their
// count, mean and root mean square; and the residuals of a whole file of
// measures against a star.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/orbit.h"
#include "measures/measures.h"
#include "sky/star_position.h"

namespace measures {

struct Residual {
  double theta = 0;     // θo − θc, degrees, wrapped into (−180°, 180°]
  double rho = 0;       // ρo − ρc, arcseconds
  double distance = 0;  // between the measured and the computed place, arcseconds, never negative
};

// The residual of a measure (θo degrees, ρo arcseconds) against the orbit's
// place at its epoch (θc, ρc).
Residual observedMinusComputed(double thetaObserved, double rhoObserved, double thetaComputed,
                               double rhoComputed);

struct Statistics {
  double mean = 0;
  double rms = 0;  // the root of the mean square, about 0
};

struct Summary {
  std::size_t count = 0;
  // None when there is no residual: no mean, and no fit to call good or bad.
  std::optional<Statistics> theta, rho, distance;
};

Summary summarise(const std::vector<Residual>& residuals);

// The summary of residuals given one at a time: the same sums, in the same
// order, as summarise makes of them all.
class RunningSummary {
 public:
  void add(const Residual& r);
  Summary summary() const;

 private:
  std::size_t count_ = 0;
  long double sums_[3] = {}, squares_[3] = {};  // of θ, ρ and the distance
};

// What is said of a measure beside its O − C. A flagged measure is left
// out of the summary without flagged measures.
struct Flags {
  bool unused = false;   // its row's use is 0: left out of every summary
  bool flip = false;     // a probable quadrant flip (probableFlip)
  bool outlier = false;  // its O − C exceeds the clip (Flagging)
  bool any() const { return unused || flip || outlier; }
};

// One measure against the orbit.
struct MeasureResidual {
  const Measure& measure;
  core::EphemerisPoint computed;
  Residual residual;
  Flags flags;  // none until Flagging gives them
};

// Whether a measure is a probable quadrant flip: its θ lies about 180° from
// the computed one (θo + 180° within 3 σθ of θc, or within
// kFlipAngle where it gives no σθ) while its ρ fits (within 3 σρ, or within
// kFlipSeparation of ρc).
constexpr double kFlipAngle = 10;         // degrees
constexpr double kFlipSeparation = 0.1;   // of ρc
bool probableFlip(const MeasureResidual& r);

// The clip of outliers: an O − C of more than kDefaultClip times the
// measure's error is an outlier.
constexpr double kDefaultClip = 5;

// The flags of measures, in two passes over them: add every measure's
// residual, then flagsOf each. A measure is an outlier where |O − C| in θ or
// in ρ exceeds clip times its error: its σ where it gives one, else the RMS
// of the others' O − C (the used measures that are no probable flips,
// without this one; none when it is the only one).
class Flagging {
 public:
  explicit Flagging(double clip = kDefaultClip) : clip_(clip) {}
  void add(const MeasureResidual& r);
  Flags flagsOf(const MeasureResidual& r) const;

 private:
  double clip_;
  std::size_t count_ = 0;
  long double squares_[2] = {};  // of θ and of ρ
};

// Why the residuals cannot be given: the first measure that cannot have
// one, by its line in the file and its epoch. The precession near the pole
// is looked for at every measure first, then a place that is no finite
// number.
struct ResidualProblem {
  enum Why {
    kPrecessionFails,  // sky::precessionHolds is false at the measure's epoch
    kPlaceNotFinite,   // the orbit's place at the epoch is no finite number
  } why = kPlaceNotFinite;
  long line = 0;
  double epoch = 0;
};

// The place the orbit gives at the measure's epoch and its residual; the
// problem why there is none, if any (the precession near the pole first).
MeasureResidual residualOf(const sky::StarEphemeris& star, const Measure& m);
std::optional<ResidualProblem::Why> problemOf(const sky::StarEphemeris& star, const Measure& m,
                                              const core::EphemerisPoint& computed);

struct ResidualReport {
  std::vector<MeasureResidual> rows;  // one a measure, in the file's order, with its flags
  Summary summary;                    // of the used measures
  Summary unflagged;                  // of the used measures that are neither flips nor outliers
  std::optional<ResidualProblem> problem;  // rows and summaries are then empty
};

// Every measure of file against the star, its position angles taken for the
// star's equinox, their flags (clip as Flagging takes it) and summaries. The rows refer to file's measures, so
// the file must outlive the report.
ResidualReport residualsOf(const sky::StarEphemeris& star, const MeasureFile& file, double clip = kDefaultClip);
ResidualReport residualsOf(const sky::StarEphemeris& star, const MeasureFile&& file, double clip = kDefaultClip) = delete;

}  // namespace measures
