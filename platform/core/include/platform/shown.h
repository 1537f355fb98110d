// What a message quotes of texts that may be long: a value a file holds (see
// ShownStart in mbstring.h, which counts each line break as the rest of its
// line) and a file name.
#pragma once

#include <string>
#include <string_view>

namespace quilex {

// A file name a message quotes: whole when it has at most `chars`
// characters, else its start and its end (the file's own name) with "..."
// between, cut in whole characters.
std::string ShownPath(std::string_view path, size_t chars = 120);

}  // namespace quilex
