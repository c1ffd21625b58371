// Finding a dBase table by its file name: first under the name itself, then
// in the current directory and the directories of a list.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace vbephem {

// Where the program looks for its catalogue, after the current directory.
// Entries are cut at ";" and at ":", so a drive prefix such as c: leaves an
// entry "c" of its own and the rest of the entry stays a relative path.
constexpr std::string_view searchDirectories =
    "c:\\d\\j\\d\\stars\\binaries;c:\\d\\binaries;c:\\d\\stars\\binaries;"
    "/home/observer/public_html/data;/home/guest/cats;g:\\cats";

// Opens the table fileName (completed with ".dbf" when it has no extension),
// looking for it on directoryList when it has no directory part and does not
// open as given. True when the table is open. When it is not, one line says
// why ("dBase file ... not found" or "the file... seems to be not a dBase
// one."); the run goes on, the caller decides what follows.
bool openTableOnPath(const text::ShortString& directoryList, const text::ShortString& fileName);

// The path of the first existing file (not a directory; symbolic links are
// followed) called fileName in the current directory or a directory of
// directoryList, in that order, without a leading "./"; the empty text when
// there is none or fileName holds "?" or "*".
text::ShortString searchOnPath(const text::ShortString& fileName,
                               const text::ShortString& directoryList);

}  // namespace vbephem
