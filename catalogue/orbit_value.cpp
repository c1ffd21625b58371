#include "catalogue/orbit_value.h"

namespace catalogue {

OrbitValue orbitValueOf(const Orbit& o) {
  OrbitValue v;
  v.identity = {o.name, o.wds, o.ads, o.hd, o.hip, o.names};
  v.record = o.record;
  v.grade = o.grade, v.reference = o.reference;
  v.place = SkyPlace{o.ra, o.dec};
  v.elements = o.elements;
  v.uncertainties = o.uncertainties;
  v.equinox = o.equinox;
  v.texts = o.texts;
  v.problem = o.problem;
  return v;
}

}  // namespace catalogue
