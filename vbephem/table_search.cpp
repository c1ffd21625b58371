#include "vbephem/table_search.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "vbephem/output.h"
#include "vbephem/table_reader.h"

namespace vbephem {
namespace {

// A name taken apart, with every backslash read as a slash: the directory
// part runs up to the last slash or colon, the extension from the last full
// stop after it.
struct NameParts {
  std::string directory;
  std::string base;
  std::string extension;
};

NameParts split(std::string_view fileName) {
  std::string name(fileName);
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::size_t slash = name.find_last_of("/:");
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < baseStart) dot = name.size();
  return {name.substr(0, baseStart), name.substr(baseStart, dot - baseStart), name.substr(dot)};
}

bool isFile(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

void writeLine(std::string_view a, std::string_view b, std::string_view c) {
  writeBytes(a);
  writeBytes(b);
  writeBytes(c);
  endLine();
}

}  // namespace

bool openTableOnPath(const text::ShortString& directoryList, const text::ShortString& fileName) {
  const NameParts parts = split(fileName.view());
  const text::ShortString completed =
      parts.extension.empty() ? text::ShortString(parts.directory + parts.base + ".dbf") : fileName;
  if (openTable(completed)) return true;

  // The name last tried: the completed one, or the open table's when one was
  // already open.
  const text::ShortString tried = tableFileName();
  text::ShortString found;
  if (parts.directory.empty()) found = searchOnPath(tried, directoryList);
  if (found.empty()) {
    writeLine("dBase file ", tried.view(), " not found");
    return false;
  }
  if (openTable(found)) return true;
  // The published text, kept on purpose: no blank after "the file".
  writeLine("the file", found.view(), " seems to be not a dBase one.");
  return false;
}

text::ShortString searchOnPath(const text::ShortString& fileName,
                               const text::ShortString& directoryList) {
  const std::string name = fileName.str();
  if (!name.empty() && name[0] == '/' && isFile(name)) return fileName;
  if (name.find_first_of("?*") != std::string::npos) return {};

  // The current directory, then every entry of the list; an empty entry (two
  // separators in a row) stands for the current directory too.
  std::string entries = ".";
  if (!directoryList.empty()) entries += ";" + directoryList.str();
  std::size_t start = 0;
  while (start <= entries.size()) {
    std::size_t end = entries.find_first_of(";:", start);
    if (end == std::string::npos) end = entries.size();
    std::string candidate = entries.substr(start, end - start);
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    candidate += name;
    if (isFile(candidate)) {
      if (candidate.starts_with("./")) candidate.erase(0, 2);
      return text::ShortString(candidate);
    }
    start = end + 1;
  }
  return {};
}

}  // namespace vbephem
