/*
 * Writes a list of orbits in one of three formats. The text form gathers all its rows in a Table
 * before writing, while CSV and JSON go out orbit by orbit. The period and semi-axis columns of
 * text and CSV come from the orbit's stored texts, not from its numbers.
 */
#include "vborbit/find_writer.h"

#include <algorithm>

#include "text/json_writer.h"

namespace vborbit {

void writeOrbitList(Output& out, const std::vector<catalogue::Orbit>& orbits) {
  // The magnitudes' columns only where some orbit has one, so that the
  // list of a catalogue without them stays as it was.
  const bool magnitudes = std::any_of(orbits.begin(), orbits.end(), [](const catalogue::Orbit& o) {
    return o.primaryMagnitude || o.secondaryMagnitude;
  });
  // The flags mark the right-aligned columns and pair by position with the names: record, ADS, P
  // and a are true. A new column needs its flag, its name and its cell at the same place.
  Table t{{true, false, false, true, false, true, true, false},
          {{"record", "WDS", "designation", "ADS", "grade", "P (y)", "a (\")", "reference"}}};
  if (magnitudes) {
    t.right.insert(t.right.end(), {true, true});
    t.rows[0].insert(t.rows[0].end(), {"V1", "V2"});
  }
  for (const auto& o : orbits) {
    t.rows.push_back({std::to_string(o.record), o.wds, o.name, o.ads, o.grade, o.texts.period, o.texts.semiaxis, o.reference});
    // Tests the whole list's flag, not this orbit's magnitudes, so that each row has the header's
    // ten cells even where this orbit has neither.
    if (magnitudes)
      t.rows.back().insert(t.rows.back().end(), {magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags),
                                                 magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags)});
  }
  writeTable(out, t);
}

void writeOrbits(Output& out, Format format, const std::string& catalogue,
                 const std::vector<catalogue::Orbit>& orbits) {
  switch (format) {
    case Format::kText:
      writeOrbitList(out, orbits);
      break;
    case Format::kCsv:
      // Unlike the text list, v1 and v2 are always there, so the columns don't depend on the
      // orbits found.
      out << "record,wds,designation,ads,grade,period_y,semiaxis_arcsec,reference,names,v1,v2\n";
      for (const auto& o : orbits) {
        const std::string names = joinedNames(o.names);
        out << o.record << ',' << csvField(o.wds) << ',' << csvField(o.name) << ',' << csvField(o.ads) << ','
            << csvField(o.grade) << ',' << csvField(o.texts.period) << ',' << csvField(o.texts.semiaxis) << ','
            << csvField(o.reference) << ',' << csvField(names) << ','
            << csvField(magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags)) << ','
            << csvField(magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags)) << '\n';
      }
      break;
    case Format::kJson: {
      text::JsonWriter json(out);
      beginDocument(json, "find");
      json.member("catalogue", catalogue);
      json.key("orbits");
      json.beginArray();
      for (const auto& o : orbits) starJson(json, o);
      json.endArray();
      json.endObject();
      json.endDocument();
      break;
    }
  }
}

}  // namespace vborbit
