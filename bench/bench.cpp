// Speed of the program's three hot paths: the solver per epoch, the report
// lines written to /dev/null, and a scan of a full catalogue for a star it
// does not hold. Run from the build folder: ./bench/vbephem_bench
//
// "vbephem_bench --write-catalogue N FILE" writes a catalogue of N records
// (for the peak-memory script) instead of running the benchmarks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "vbephem/output.h"
#include "vbephem/report.h"
#include "core/solver.h"
#include "vbephem/catalogue_lookup.h"
#include "vbephem/table_reader.h"
#include "tests/support/dbf_writer.h"

namespace {

core::OrbitalElements orbit(double e) {
  core::OrbitalElements el;
  el.period = 10, el.periastronTime = 2000, el.eccentricity = e, el.semiaxis = 1;
  el.inclination = 30, el.node = 40, el.periastronLongitude = 50;
  return el;
}

// One orbitPosition call, the epochs spread over one period so that every
// mean anomaly is met.
void BM_OrbitPosition(benchmark::State& state) {
  const core::PreparedOrbit el = core::prepareOrbit(orbit(static_cast<double>(state.range(0)) / 1e6));
  double t = 2000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::orbitPosition(el, t));
    t += 0.000731;
    if (t > 2010) t = 2000;
  }
  state.SetLabel("e = " + std::to_string(state.range(0) / 1e6));
}
BENCHMARK(BM_OrbitPosition)->Arg(0)->Arg(500000)->Arg(900000)->Arg(990000)->Arg(999999);

// The same epochs 64 at a time, as a run computes them (several side by
// side); the time is per epoch.
void BM_OrbitPositionsInBatches(benchmark::State& state) {
  const core::PreparedOrbit el = core::prepareOrbit(orbit(static_cast<double>(state.range(0)) / 1e6));
  constexpr std::size_t kBatch = 64;
  double epochs[kBatch];
  core::EphemerisPoint points[kBatch];
  double t = 2000;
  for (auto _ : state) {
    for (double& epoch : epochs) {
      epoch = t;
      t += 0.000731;
      if (t > 2010) t = 2000;
    }
    core::orbitPositions(el, epochs, points);
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBatch));
  state.SetLabel("e = " + std::to_string(state.range(0) / 1e6));
}
BENCHMARK(BM_OrbitPositionsInBatches)->Arg(0)->Arg(500000)->Arg(900000)->Arg(990000)->Arg(999999);

// A million epochs (1900 to 2100 by 0.0002 a) solved and written as report
// lines, the output going to /dev/null.
void BM_MillionReportLines(benchmark::State& state) {
  std::fflush(stdout);
  const int console = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  const core::PreparedOrbit el = core::prepareOrbit(orbit(0.5));
  constexpr int kBatch = 64;  // as a run computes them
  double epochs[kBatch];
  core::EphemerisPoint points[kBatch];
  for (auto _ : state) {
    vbephem::resetLineCount();
    double t = 1900;
    for (int k = 0; k < 1000000; k += kBatch) {
      const int count = std::min(kBatch, 1000000 - k);
      for (int j = 0; j < count; ++j) {
        epochs[j] = t;
        t = static_cast<double>(static_cast<long double>(t) + 0.0002);
      }
      core::orbitPositions(el, std::span(epochs, count), std::span(points, count));
      for (int j = 0; j < count; ++j) vbephem::printReportLine(points[j]);
    }
    vbephem::flush();
  }
  dup2(console, 1);
  close(console);
  close(devNull);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MillionReportLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A catalogue of the given number of records, the fields the program reads.
std::string catalogueTable(int records) {
  std::vector<testsupport::DbfRecord> rows;
  rows.reserve(static_cast<std::size_t>(records));
  for (int n = 1; n <= records; ++n)
    rows.push_back({std::to_string(n % 100000), "Star " + std::to_string(n), "123456", "-45000", "50.0",
                    "1990.5", "0.5", "1.0", "45", "100", "200"});
  return testsupport::dbfTable(testsupport::kCatalogueFields, rows);
}

// A lookup by name that matches no record of a 65,535-record catalogue: one
// read per record, the whole table.
void BM_NotFoundScan(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("vbephem-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "dblstars.dbf", std::ios::binary) << catalogueTable(65535);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (auto _ : state) {
    text::ShortString key("no such star");
    double ra = 0, dec = 0;
    std::uint16_t record = 0;
    benchmark::DoNotOptimize(vbephem::findCatalogueStar(key, ra, dec, record));
    vbephem::closeTable();
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NotFoundScan)->Unit(benchmark::kMillisecond);

// The floor of that scan: the same 65,535 one-record reads (pread at each
// record's offset, as the table reader reads), and nothing else.
void BM_BareRecordReads(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("vbephem-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string table = catalogueTable(65535);
  std::ofstream(dir / "dblstars.dbf", std::ios::binary) << table;
  // The header's length and the record length, little-endian at offsets 8 and 10.
  const auto word = [&table](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(table[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(table[at + 1])) << 8;
  };
  const std::size_t headerLength = word(8), recordLength = word(10);
  std::vector<char> record(recordLength);
  for (auto _ : state) {
    const int fd = open((dir / "dblstars.dbf").c_str(), O_RDONLY | O_CLOEXEC);
    for (std::size_t n = 0; n < 65535; ++n)
      benchmark::DoNotOptimize(pread(fd, record.data(), recordLength, static_cast<off_t>(headerLength + n * recordLength)));
    close(fd);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BareRecordReads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write-catalogue") {
    std::ofstream(argv[3], std::ios::binary) << catalogueTable(std::atoi(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
