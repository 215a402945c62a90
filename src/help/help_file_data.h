#pragma once
// The compiled help file carried by the program, generated at build time
// from the pages in help/ (see help/help.cmake).
#include <cstddef>

namespace wolan::help {

extern const unsigned char kHelpFileBytes[];
extern const std::size_t kHelpFileSize;
// MD5 of kHelpFileBytes, 32 lowercase hexadecimal digits.
extern const char kHelpFileDigest[];

} // namespace wolan::help
