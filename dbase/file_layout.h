// The fixed sizes and marks of a dBase III file, for the table reader and for
// the tools that read and write such files: a 32-byte header, then one
// 32-byte descriptor a field, the byte 0x0D that ends the descriptors, the
// records (each led by its deletion flag) and the end-of-file mark 0x1A.
#pragma once

#include <cstddef>

namespace dbase {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kDescriptorsEnd = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kDeletedFlag = '*';

// Visual FoxPro tables (versions 0x30 to 0x32) keep a 263-byte area after
// the descriptors' terminator, within the header length.
inline constexpr std::size_t kVisualFoxProArea = 263;
constexpr bool isVisualFoxPro(unsigned version) { return version >= 0x30 && version <= 0x32; }

}  // namespace dbase
