// libFuzzer target: whatever bytes dblstars.dbf holds, a run that looks a star
// up in it ends with its report, one of its messages or the fatal read error,
// and every field text it delivers is the bytes of the file at the record's
// place.
//
// Input: byte 0 picks the key form (bits 0-2) and whether the interval is
// given (bit 3); the low four bits of byte 1 are the length of the key text
// that follows; the rest is the table, written as dblstars.dbf in a private
// directory of the fuzzer's own.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vbephem/driver.h"
#include "vbephem/output.h"
#include "vbephem/run_end.h"
#include "vbephem/catalogue_lookup.h"
#include "vbephem/record_listing.h"
#include "vbephem/table_reader.h"
#include "vbephem/table_search.h"

namespace {

struct RunEnded {
  int status;
};

[[noreturn]] void throwEnd(int status) { throw RunEnded{status}; }

std::string workDirectory;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "vbephem_fuzz: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The lowest descriptor number the process would get now: any descriptor the
// reader forgot to close shows here.
int lowestFreeDescriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

int startDirectory = -1;

// -artifact_prefix= and -exact_artifact_path= with absolute paths, the prefix
// added as the start directory when none is given.
void absoluteArtifactPaths(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  bool prefixGiven = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (const std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (!arg.starts_with(flag)) continue;
      const std::string path = arg.substr(flag.size());
      const std::string start = std::filesystem::current_path().string() + "/";
      arg = std::string(flag) + (path.empty() ? start : std::filesystem::absolute(path).string());
      prefixGiven = prefixGiven || flag == "-artifact_prefix=";
    }
    args.push_back(arg);
  }
  if (!prefixGiven) args.push_back("-artifact_prefix=" + std::filesystem::current_path().string() + "/");
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

// Where the work directory goes: $TMPDIR when set, else memory where there
// is a file system in it (a table is written for every input), else /tmp.
std::filesystem::path privateRoot() {
  std::error_code ec;
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec) &&
      access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

void removeWorkDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(workDirectory, ignored);
}

struct Input {
  unsigned form = 0;
  bool interval = false;
  std::string key;
  std::string_view table;
};

Input split(const std::uint8_t* data, std::size_t size) {
  Input in;
  const auto* bytes = reinterpret_cast<const char*>(data);
  if (size > 0) {
    in.form = data[0] & 7;
    in.interval = (data[0] & 8) != 0;
  }
  std::size_t at = size > 0 ? 1 : 0;
  std::size_t keyLength = 0;
  if (size > 1) {
    keyLength = data[1] & 15;
    at = 2;
  }
  if (keyLength > size - at) keyLength = size - at;
  in.key.assign(bytes + at, keyLength);
  in.table = std::string_view(bytes + at + keyLength, size - at - keyLength);
  return in;
}

// The key text as parameter 1: a record number, "ADS" and a number in either
// letter case, or a name, from the key bytes of the input.
std::string parameterOne(const Input& in) {
  unsigned number = 0;
  for (std::size_t i = 0; i < in.key.size() && i < 2; ++i)
    number |= static_cast<unsigned char>(in.key[i]) << (8 * i);
  switch (in.form) {
    case 0: return std::to_string(number % 64 + 1);
    case 1: return std::to_string(number);
    case 2: return "ADS" + std::to_string(number % 100000);
    case 3: return "ads" + in.key;
    case 4: return "no_such_star";  // scans every record
    default: return std::string(in.key.c_str());  // a name (or a prefix of one)
  }
}

void writeTable(std::string_view table) {
  std::FILE* f = std::fopen(catalogue::kCatalogueFileName, "wb");
  if (f == nullptr) fail("cannot write dblstars.dbf");
  if (!table.empty() && std::fwrite(table.data(), 1, table.size(), f) != table.size())
    fail("short write of dblstars.dbf");
  std::fclose(f);
}

// Runs fn with the end of the run caught; the status it ended with, or -1
// when it returned.
template <typename Fn>
int ending(Fn fn) {
  try {
    fn();
  } catch (const RunEnded& e) {
    return e.status;
  }
  return -1;
}

void lookupRun(const Input& in) {
  const std::string key = parameterOne(in);
  const char* argv[] = {"vbephem", key.c_str(), "2000", "2001", "1", nullptr};
  const int argc = in.interval ? 5 : 2;
  const int status = ending([&] { vbephem::runEphemeris(argc, argv); });
  check(status == 0 || status == vbephem::kReadErrorStatus, "a run ended with another status");
  vbephem::closeTable();
}

std::uint32_t le(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// Record n is current: each field's text is the bytes the file holds at its
// place, as its own descriptor gives the widths.
void checkRecordBytes(std::string_view table, std::int32_t n) {
  const std::uint64_t recordLength = le(table, 10, 2);
  std::uint64_t at = le(table, 8, 2) + static_cast<std::uint64_t>(n - 1) * recordLength;
  check(at + recordLength <= table.size(), "a record was read beyond the end of the file");
  ++at;  // the deletion flag
  for (std::size_t i = 1; i <= vbephem::fieldCount(); ++i) {
    const std::size_t descriptor = 32 * i;
    check(descriptor + 32 <= table.size(), "a field was taken from beyond the file");
    const auto length = static_cast<unsigned char>(table[descriptor + 16]);
    check(vbephem::fieldInfo(i).length == length, "a field length is not the descriptor's");
    check(vbephem::fieldTexts()[i].view() == table.substr(at, length), "a field text is not the file's bytes");
    at += length;
  }
}

// Record n, which the table has: read, its bytes checked, the listing and,
// when allModes, every field's value in every mode.
void visitRecord(std::string_view table, std::int32_t n, bool allModes) {
  const int status = ending([&] { check(vbephem::readRecord(n), "a record in range did not read"); });
  if (status != -1) {
    check(status == vbephem::kReadErrorStatus, "a read ended the run with another status");
    check(!vbephem::tableOpen(), "the table stayed open after the read error");
    const std::uint64_t end = le(table, 8, 2) + static_cast<std::uint64_t>(n) * le(table, 10, 2);
    check(end > table.size(), "the read error came for a record the file holds");
    return;
  }
  checkRecordBytes(table, n);
  for (std::size_t i = 1; allModes && i <= vbephem::fieldCount(); ++i) {
    const text::ShortString name = vbephem::fieldInfo(i).name;
    const text::ShortString& text = vbephem::fieldTexts()[vbephem::fieldNumber(name)];
    for (std::uint8_t mode = 0; mode <= 6; ++mode) {
      const text::ShortString value = vbephem::fieldValue(name, mode);
      check(value.size() <= text.size(), "a field value is longer than its text");
    }
  }
  (void)vbephem::coordinate(catalogue::field::ALPHA);
  vbephem::printWholeRecord(n);
}

// The reader directly: the table opened on the search path, the first 200
// records and the last, a record number on each side of the range; the field
// values of the first three and the last.
void readerPass(std::string_view table) {
  bool opened = false;
  const int status = ending([&] {
    opened = vbephem::openTableOnPath(vbephem::searchDirectories, catalogue::kCatalogueFileName);
  });
  if (status != -1) {
    check(status == vbephem::kReadErrorStatus, "an open ended the run with another status");
    check(!vbephem::tableOpen(), "the table stayed open after the read error");
    return;
  }
  if (!opened) return;
  const std::int32_t count = vbephem::recordCount();
  check(!vbephem::readRecord(0), "record 0 read");
  if (count < INT32_MAX) check(!vbephem::readRecord(count + 1), "a record past the count read");
  for (std::int32_t n = 1; n <= count && n <= 200 && vbephem::tableOpen(); ++n)
    visitRecord(table, n, n <= 3 || n == count);
  if (count > 200 && vbephem::tableOpen()) visitRecord(table, count, true);
  vbephem::closeTable();
}

}  // namespace

// The fuzzer works in the directory it was started in; each input is run in
// the private directory, entered for the run and left after it. A crash in a
// run writes its artifact from there, so a relative artifact prefix (or none)
// is made absolute here, before libFuzzer reads its flags.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string pattern = (privateRoot() / "vbephem-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("no work directory");
  workDirectory = pattern;
  std::atexit(removeWorkDirectory);
  startDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (startDirectory < 0) fail("cannot keep the start directory");
  absoluteArtifactPaths(argc, argv);
  vbephem::setDiscard(true);
  vbephem::setEndHook(throwEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (chdir(workDirectory.c_str()) != 0) fail("cannot enter the work directory");
  const int firstFreeDescriptor = lowestFreeDescriptor();
  const Input in = split(data, size);
  writeTable(in.table);
  lookupRun(in);
  readerPass(in.table);
  check(!vbephem::tableOpen(), "the table stayed open");
  check(lowestFreeDescriptor() == firstFreeDescriptor, "a file descriptor was left open");
  if (fchdir(startDirectory) != 0) fail("cannot return to the start directory");
  return 0;
}
