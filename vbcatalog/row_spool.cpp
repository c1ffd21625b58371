#include "vbcatalog/row_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/file_write.h"

namespace vbcatalog {
namespace {

// The file's buffer: the rows go to the system 64 KiB at a time.
constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// A row as kept: the number of its texts, then each text's length and its
// bytes, the numbers in 4 bytes, least significant first.
void putNumber(std::string& out, std::size_t n) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((n >> (8 * k)) & 0xFF);
}

std::uint32_t numberAt(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// An unnamed file in folder for reading and writing: O_TMPFILE where the
// filesystem has it, else a named one removed at once. -1 with errno set
// where neither can be made.
int unnamedFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/vbcatalog-rows.XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

}  // namespace

void RowSpool::failed(const std::string& what) {
  if (problem_.empty()) problem_ = what + " " + folder_ + ": " + std::strerror(errno);
}

bool RowSpool::open() {
  const char* tmpdir = std::getenv("TMPDIR");
  folder_ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  const int fd = unnamedFile(folder_);
  if (fd < 0) {
    failed("cannot make a temporary file for the rows read in");
    return false;
  }
  file_.reset(fdopen(fd, "w+b"));
  if (!file_) {
    ::close(fd);
    failed("cannot make a temporary file for the rows read in");
    return false;
  }
  std::setvbuf(file_.get(), nullptr, _IOFBF, kBufferSize);
  return true;
}

void RowSpool::add(const std::vector<std::string>& row) {
  if (!problem_.empty() || (!file_ && !open())) return;
  if (extents_.size() < row.size()) extents_.resize(row.size());
  bytes_.clear();
  putNumber(bytes_, row.size());
  for (std::size_t k = 0; k < row.size(); ++k) {
    const std::string& text = row[k];
    TextExtent& e = extents_[k];
    e.given = e.given || !text.empty();
    e.longest = std::max(e.longest, text.size());
    if (const auto point = text.find('.'); point != std::string::npos)
      e.decimals = std::max(e.decimals, text.size() - point - 1);
    putNumber(bytes_, text.size());
    bytes_ += text;
  }
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_.get()) != bytes_.size()) {
    failed("cannot keep the rows read in a temporary file in");
    return;
  }
  ++count_;
}

bool RowSpool::rewind() {
  if (!problem_.empty()) return false;
  readBack_ = 0;
  if (!file_) return true;  // no row
  if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    failed("cannot keep the rows read in a temporary file in");
    return false;
  }
  return true;
}

bool RowSpool::next(std::vector<std::string>& row) {
  if (readBack_ == count_) return false;
  const auto cut = [this] {
    const std::string why = std::ferror(file_.get()) ? std::strerror(errno) : "it ends early";
    throw text::PiecesFailed("the rows read in cannot be read back from their temporary file in " + folder_ + ": " +
                             why);
  };
  // Every number is one the rows kept could have.
  unsigned char number[4];
  if (std::fread(number, 1, 4, file_.get()) != 4 || numberAt(number) > extents_.size()) cut();
  row.resize(numberAt(number));
  for (std::size_t k = 0; k < row.size(); ++k) {
    std::string& text = row[k];
    if (std::fread(number, 1, 4, file_.get()) != 4 || numberAt(number) > extents_[k].longest) cut();
    text.resize(numberAt(number));
    if (!text.empty() && std::fread(text.data(), 1, text.size(), file_.get()) != text.size()) cut();
  }
  ++readBack_;
  return true;
}

}  // namespace vbcatalog
