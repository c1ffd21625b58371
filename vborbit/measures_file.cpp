#include "vborbit/measures_file.h"

#include <sys/stat.h>

#include <fstream>
#include <string_view>

#include "text/plain_text.h"
#include "vborbit/common.h"

namespace vborbit {
namespace {

// What a subcommand does not do with radial velocities yet, in words.
struct VelocityUse {
  std::string_view subcommand, done, does;
};
constexpr VelocityUse kVelocityUses[] = {
    {"resid", "compared", "give O-C of"}, {"plot", "drawn", "draw"}};

}  // namespace

std::optional<MeasuresReading> MeasuresReading::of(const MeasuresOptions& options) {
  MeasuresReading r;
  const auto format = measures::formatNamed(options.format);
  if (!format) {
    fail("--measures-format " + options.format + " is none of auto, csv, wds, int4, orbit and orbitize");
    return std::nullopt;
  }
  r.format_ = *format;
  if (options.techniqueErrors) {
    const std::string& path = *options.techniqueErrors;
    std::ifstream in(path, std::ios::binary);
    struct stat st {};
    if (!in || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      fail("--technique-errors " + path + " cannot be read");
      return std::nullopt;
    }
    measures::TechniqueErrorsReading table = measures::readTechniqueErrors(in);
    if (!table.table) {
      fail("--technique-errors " + path + ": " + table.error);
      return std::nullopt;
    }
    r.techniques_ = std::make_shared<const measures::TechniqueErrors>(std::move(*table.table));
  }
  return r;
}

MeasuresFile::Buffer::int_type MeasuresFile::Buffer::underflow() {
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  if (got == 0) return traits_type::eof();
  setg(bytes, bytes, bytes + got);
  return traits_type::to_int_type(bytes[0]);
}

std::optional<MeasuresFile> MeasuresFile::open(const std::string& path, const MeasuresReading& reading) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    fail(text::shown(path) + " cannot be read");
    return std::nullopt;
  }
  MeasuresFile m;
  m.file_.reset(f);
  m.options_ = reading.options();
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fail(text::shown(path) + " is a folder, no file of measures");
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    fail(text::shown(path) + " is a device, no file of measures");
    return std::nullopt;
  }
  if (S_ISFIFO(st.st_mode)) {
    // A pipe is read once, into a file of the process's own.
    std::unique_ptr<std::FILE, Closer> copy(std::tmpfile());
    if (!copy) {
      fail(text::shown(path) + ": no temporary file to keep the measures in");
      return std::nullopt;
    }
    char bytes[1 << 16];
    for (std::size_t n; (n = std::fread(bytes, 1, sizeof bytes, f)) > 0;)
      if (std::fwrite(bytes, 1, n, copy.get()) != n) {
        fail(text::shown(path) + ": the measures cannot be kept in a temporary file");
        return std::nullopt;
      }
    m.file_ = std::move(copy);
  }
  m.buffer_ = std::make_unique<Buffer>();
  m.buffer_->file = m.file_.get();
  m.stream_ = std::make_unique<std::istream>(m.buffer_.get());
  return m;
}

std::istream& MeasuresFile::fromTheStart() {
  reader_.reset();
  std::rewind(file_.get());
  buffer_->restart();
  stream_->clear();
  return *stream_;
}

measures::MeasureReader& MeasuresFile::readFromTheStart() {
  std::istream& in = fromTheStart();
  reader_ = std::make_unique<measures::MeasureReader>(in, options_);
  return *reader_;
}

void sayWhatWasRead(const std::string& path, const std::vector<std::string>& notes, std::size_t velocities,
                    const char* subcommand) {
  for (const std::string& n : notes) standardError() << text::shown(path) << ": " << text::printable(n) << '\n';
  if (velocities == 0) return;
  for (const VelocityUse& use : kVelocityUses)
    if (use.subcommand == subcommand)
      standardError() << text::shown(path) << ": " << velocities << (velocities == 1 ? " radial velocity" : " radial velocities")
                << " read and not " << use.done << " (vborbit " << use.subcommand << " does not " << use.does
                << " radial velocities yet)\n";
}

std::optional<measures::MeasureFile> readMeasuresFile(const std::string& path, const MeasuresReading& reading,
                                                      std::size_t most, const std::string& what,
                                                      const char* subcommand) {
  auto source = MeasuresFile::open(path, reading);
  if (!source) return std::nullopt;
  measures::MeasureFile file = measures::readMeasures(
      source->fromTheStart(), reading.options(), most,
      "it has more than " + std::to_string(most) + " measures, more than " + what);
  if (!file.error.empty()) {
    fail(text::shown(path) + ": " + file.error);
    return std::nullopt;
  }
  for (const measures::BadRow& b : file.badRows) sayRowSkipped(path, b);
  sayWhatWasRead(path, file.notes, file.velocities.size(), subcommand);
  // A fit takes a file of velocities alone: a spectroscopic orbit.
  if (file.measures.empty() && (file.velocities.empty() || std::string_view(subcommand) != "fit")) {
    fail(noMeasureIn(path));
    return std::nullopt;
  }
  return file;
}

}  // namespace vborbit
