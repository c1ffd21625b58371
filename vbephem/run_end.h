// The ways a run ends. A refusal is one message line and status 0; a read
// that comes up short is the fatal read error, status 100. Both hand over
// everything written so far before they end the process. A write to
// standard output that fails is the fatal write error, status 101.
#pragma once

#include <cstdint>
#include <string_view>

namespace vbephem {

constexpr int kReadErrorStatus = 100;

// Ends the process with status, after flushing the output.
[[noreturn]] void endRun(int status);
// Writes line (bytes as they are) and a line end, then ends with status 0.
[[noreturn]] void refuse(std::string_view line);
// The fatal read error: "Runtime error 100 ..." and a line saying where the
// read failed (which file, at which byte offset, what was being read), then
// status 100.
[[noreturn]] void readError(std::string_view fileName, std::uint64_t offset,
                            std::string_view what);

constexpr int kWriteErrorStatus = 101;

// The fatal write error, when standard output fails: one line on standard
// error, "Runtime error 101: disk write error" and the cause, then status
// 101. Nothing more goes to standard output.
[[noreturn]] void writeError(int cause);

// An in-process driver (the fuzzer, a test) may take the end of a run over:
// the hook is called with the status instead of ending the process and must
// not return (it throws). Null restores the normal end.
using EndHook = void (*)(int status);
void setEndHook(EndHook hook);

}  // namespace vbephem
