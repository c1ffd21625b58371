// The rows of a catalogue being built, kept in an unnamed temporary file as
// they come and read back in their order to be written, so that a
// conversion holds one row at a time whatever its source's size; with what
// the table's layout needs of all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vbcatalog {

// What the rows hold at one place of theirs: whether some row gives a text
// there, the longest text and the most digits after a '.'.
struct TextExtent {
  bool given = false;
  std::size_t longest = 0, decimals = 0;
};

class RowSpool {
 public:
  // The file is made in $TMPDIR, else /tmp, at the first row.
  RowSpool() = default;

  // Keeps row (its texts, any bytes, any length). Where it cannot be kept,
  // problem() says why from then on and nothing more is kept.
  void add(const std::vector<std::string>& row);
  // Why a row could not be kept (the folder cannot take the file, the disk
  // is full); empty while every row has been.
  const std::string& problem() const { return problem_; }

  std::uint64_t count() const { return count_; }
  // The extents of every place of the rows, as many as the longest row has.
  const std::vector<TextExtent>& extents() const { return extents_; }

  // Ends the keeping: every row written out to the file, to be read back
  // from the first; false, with problem() set, where they cannot all be.
  bool rewind();
  // Reads the rows back in order, after rewind(): each call puts the next
  // one into row and returns true; false after the last. A row that cannot
  // be read back (the file cut short, a read failing) throws
  // text::PiecesFailed.
  bool next(std::vector<std::string>& row);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  bool open();
  void failed(const std::string& what);
  std::unique_ptr<std::FILE, Closer> file_;
  std::string folder_, problem_;
  std::uint64_t count_ = 0;
  std::uint64_t readBack_ = 0;  // rows read back so far
  std::vector<TextExtent> extents_;
  std::string bytes_;  // one row's bytes, as kept
};

}  // namespace vbcatalog
