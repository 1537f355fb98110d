// Picture files read whole by name, safely: LoadImage with LR_LOADFROMFILE
// and the image classes' readers go through this.
#pragma once

#include <platform/namedfile.h>

#include <vector>

namespace quilex {

// The largest picture file read whole.
constexpr unsigned long long kMaxPictureFileBytes = kMaxNamedFileBytes;

// Reads a picture file whole by the rule of ReadNamedFile: false at once, with nothing read, when the name
// is not a regular file (a FIFO, a device, a directory, a socket), is larger
// than kMaxPictureFileBytes or cannot be opened.
bool ReadPictureFile(const char* path, std::vector<unsigned char>& out);

}  // namespace quilex
