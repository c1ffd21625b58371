// The one writer of standard output. Everything the program says goes through
// it: fixed texts (converted to ISO-8859-2) and bytes that pass untouched
// (parameters, table names and texts, numbers). Output is buffered and reaches
// the stream at flush(), which every end of a run calls.
#pragma once

#include <string_view>

namespace vbephem {

// Bytes as they are.
void writeBytes(std::string_view bytes);
// A fixed text of the program, written in the source as UTF-8.
void writeText(std::string_view utf8);
void endLine();
// Hands everything written so far to the operating system. A write that
// fails (a full disk, a closed pipe with SIGPIPE ignored) ends the run with
// the write error.
void flush();
// Drops everything written from now on (for in-process drivers such as the
// fuzzer, which need the paths but not the text).
void setDiscard(bool discard);

}  // namespace vbephem
