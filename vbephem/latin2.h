// The program's fixed texts are written in the source as UTF-8 and leave it as
// ISO-8859-2 bytes; this is the one place where that conversion is made.
#pragma once

#include <string>
#include <string_view>

namespace vbephem {

// ISO-8859-2 bytes of a UTF-8 text. ASCII passes unchanged; a character that
// ISO-8859-2 cannot hold becomes '?' (the fixed texts hold none, which the
// tests check).
std::string toLatin2(std::string_view utf8);

}  // namespace vbephem
