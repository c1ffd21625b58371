#include "vborbit/ephemeris_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vborbit {
namespace {

constexpr std::size_t kChunkEpochs = 1024;
// Shorter ephemerides are written by the calling thread alone: starting
// threads would cost more than they save.
constexpr std::uint64_t kLeastChunksForThreads = 8;
constexpr unsigned kMostWorkers = 4;

// The lines of one chunk of epochs. The buffer has room for the longest
// lines; only the pages written to are ever touched.
struct Chunk {
  explicit Chunk(std::uint64_t epochs)
      : bytes(new char[std::min<std::uint64_t>(epochs, kChunkEpochs) * kPointRoom]) {}
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::optional<double> notFinite;  // the epoch the chunk's lines stop before
};

struct Work {
  Format format;
  const sky::StarEphemeris& star;
  const sky::Epochs& epochs;
  std::uint64_t chunks;
};

// Computes and formats chunk number c, a batch of epochs after the other.
void fill(Chunk& chunk, std::uint64_t c, const Work& w) {
  constexpr std::size_t kBatch = 64;
  std::array<double, kBatch> t;
  std::array<core::EphemerisPoint, kBatch> points;
  const std::uint64_t first = c * kChunkEpochs;
  const std::uint64_t end = std::min<std::uint64_t>(first + kChunkEpochs, w.epochs.count());
  chunk.size = 0;
  chunk.notFinite.reset();
  for (std::uint64_t k = first; k < end; k += kBatch) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, end - k));
    for (std::size_t j = 0; j < n; ++j) t[j] = w.epochs[k + j];
    sky::positionsAt(w.star, std::span(t.data(), n), std::span(points.data(), n));
    const auto last = points.begin() + static_cast<std::ptrdiff_t>(n);
    const auto bad = std::find_if_not(points.begin(), last, sky::isFinitePlace);
    chunk.size += pointLines(chunk.bytes.get() + chunk.size, w.format,
                             std::span(points.data(), static_cast<std::size_t>(bad - points.begin())), k == 0);
    if (bad != last) {
      chunk.notFinite = bad->t;
      return;
    }
  }
}

// Writes the chunk; false when the run stops after it.
bool write(const EphemerisStream& s, const Chunk& chunk) {
  s.out.write(chunk.bytes.get(), static_cast<std::streamsize>(chunk.size));
  return s.out && !chunk.notFinite;
}

std::optional<double> writeAlone(const EphemerisStream& s, const Work& w) {
  Chunk chunk(w.epochs.count());
  for (std::uint64_t c = 0; c < w.chunks; ++c) {
    fill(chunk, c, w);
    if (!write(s, chunk)) return chunk.notFinite;
  }
  return std::nullopt;
}

// Workers fill chunks in a ring of slots, chunk c in slot c % slots once
// chunk c − slots has been written; the calling thread writes them in order.
class Ring {
 public:
  Ring(const Work& w, unsigned workers) : work_(w) {
    for (unsigned k = 0; k < 2 * workers; ++k) slots_.emplace_back(kChunkEpochs);
  }

  std::optional<double> run(const EphemerisStream& s, unsigned workers) {
    std::vector<std::thread> threads;
    for (unsigned k = 0; k < workers; ++k) threads.emplace_back([this] { workerLoop(); });
    std::optional<double> notFinite;
    for (std::uint64_t c = 0; c < work_.chunks; ++c) {
      Slot& slot = slots_[c % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.filled == c + 1; });
      }
      const bool more = write(s, slot.chunk);
      {
        std::lock_guard lock(mutex_);
        written_ = c + 1;
        stop_ = !more;
      }
      changed_.notify_all();
      if (!more) {
        notFinite = slot.chunk.notFinite;
        break;
      }
    }
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads) t.join();
    return notFinite;
  }

 private:
  struct Slot {
    explicit Slot(std::uint64_t epochs) : chunk(epochs) {}
    Chunk chunk;
    std::uint64_t filled = 0;  // the number of the chunk it holds, plus 1; 0 for none
  };

  void workerLoop() {
    for (;;) {
      const std::uint64_t c = next_.fetch_add(1);
      if (c >= work_.chunks) return;
      Slot& slot = slots_[c % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || written_ + slots_.size() > c; });
        if (stop_) return;
      }
      fill(slot.chunk, c, work_);  // the slot is this worker's until it is marked filled
      {
        std::lock_guard lock(mutex_);
        slot.filled = c + 1;
      }
      changed_.notify_all();
    }
  }

  const Work& work_;
  std::vector<Slot> slots_;
  std::atomic<std::uint64_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t written_ = 0;  // chunks written
  bool stop_ = false;
};

}  // namespace

std::optional<double> writeEphemerisLines(const EphemerisStream& s, const sky::StarEphemeris& star,
                                          const sky::Epochs& epochs) {
  const Work w{s.format, star, epochs, (epochs.count() + kChunkEpochs - 1) / kChunkEpochs};
  // Not even the processors are counted for a short one: that reads a file
  // of the system, which takes as long as computing a dozen lines.
  if (w.chunks < kLeastChunksForThreads) return writeAlone(s, w);
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned workers = std::min(kMostWorkers, processors > 1 ? processors - 1 : 0);
  if (workers == 0) return writeAlone(s, w);
  return Ring(w, workers).run(s, workers);
}

}  // namespace vborbit
