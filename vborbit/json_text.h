// How vborbit's writers turn JSON into text: objects keep the order their
// members were given in, and bytes of a catalogue's text that are not UTF-8
// become U+FFFD.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vborbit {

using Json = nlohmann::ordered_json;

inline std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace vborbit
