// Numbers a file, a template, a profile or a program may store, over the
// whole range of their type, put into what a reader reads: for properties
// that every loader opens, draws and answers keys at the cost of what shows,
// whatever numbers it is given.  Drawn from a seeded generator, so that a
// seed names its case and repeats it.
#pragma once

#include <platform/cnumber.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilex::testing {

// Numbers as texts: none, negative, the ends of 16-, 32- and 64-bit integers
// signed and not, the largest, smallest and tiniest doubles, infinities and
// NaN, and a few ordinary ones among them.
inline const std::vector<std::string>& ExtremeNumberTexts() {
  static const std::vector<std::string> texts = {"0",
                                                 "-1",
                                                 "1",
                                                 "-0",
                                                 "65535",
                                                 "-32768",
                                                 "32767",
                                                 "2147483647",
                                                 "-2147483648",
                                                 "2147483648",
                                                 "4294967295",
                                                 "4294967296",
                                                 "-4294967295",
                                                 "9223372036854775807",
                                                 "-9223372036854775808",
                                                 "18446744073709551615",
                                                 "1e308",
                                                 "-1e308",
                                                 "1.7976931348623157e308",
                                                 "1e-308",
                                                 "4.9e-324",
                                                 "1e309",
                                                 "-1e309",
                                                 "inf",
                                                 "-inf",
                                                 "nan",
                                                 "-nan",
                                                 "1e+38",
                                                 "100000",
                                                 "-100000"};
  return texts;
}

// The same as the integers of a 32-bit field.
inline const std::vector<uint32_t>& ExtremeDWords() {
  static const std::vector<uint32_t> values = {0u,          1u,          0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu,
                                               0xFFFFFFFEu, 0x80000001u, 0xFFFF0000u, 0x0000FFFFu, 0x00008000u,
                                               0x00010000u, 100000u,     0xFFFE7960u /* -100000 */};
  return values;
}

// A number of [0, n) from the generator (the same on every machine).
inline size_t Pick(std::mt19937& rng, size_t n) { return n ? size_t(rng() % n) : 0; }

// Where the numbers of a text stand: runs of digits, with the sign before
// them and a point, an exponent and more digits after them.
inline std::vector<std::pair<size_t, size_t>> NumbersIn(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> at;
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  for (size_t i = 0; i < text.size();) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    size_t start = i;
    if (start > 0 && (text[start - 1] == '-' || text[start - 1] == '+')) --start;
    while (digit(i) || (i < text.size() && text[i] == '.')) ++i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E') &&
        (digit(i + 1) || ((text[i + 1] == '-' || text[i + 1] == '+') && digit(i + 2)))) {
      i += 2;
      while (digit(i)) ++i;
    }
    at.emplace_back(start, i - start);
  }
  return at;
}

// The text with up to `count` of its numbers, picked by the generator,
// replaced by numbers of ExtremeNumberTexts.
inline std::string WithExtremeNumbers(std::string text, std::mt19937& rng, int count) {
  auto at = NumbersIn(text);
  if (at.empty()) return text;
  std::vector<size_t> picked;
  for (int k = 0; k < count; ++k) picked.push_back(Pick(rng, at.size()));
  // from the end, so that earlier places stay where they are
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
    const auto [start, length] = at[*it];
    text.replace(start, length, ExtremeNumberTexts()[Pick(rng, ExtremeNumberTexts().size())]);
  }
  return text;
}

// Bytes with `count` fields, at places picked by the generator, written over
// by numbers of 1, 2, 4 or 8 bytes (little-endian integers of the ends of
// their type, doubles of ExtremeNumberTexts).
inline std::vector<uint8_t> WithExtremeFields(std::vector<uint8_t> bytes, std::mt19937& rng, int count) {
  for (int k = 0; k < count && !bytes.empty(); ++k) {
    const size_t widths[] = {1, 2, 4, 4, 4, 8};
    const size_t width = widths[Pick(rng, 6)];
    if (bytes.size() < width) continue;
    const size_t at = Pick(rng, bytes.size() - width + 1);
    uint8_t field[8] = {};
    if (width == 8) {
      // (in C notation whatever the desktop's language)
      const double v = quilex::CStrtod(ExtremeNumberTexts()[Pick(rng, ExtremeNumberTexts().size())].c_str(), nullptr);
      std::memcpy(field, &v, 8);
    } else {
      const uint32_t v = ExtremeDWords()[Pick(rng, ExtremeDWords().size())];
      for (size_t b = 0; b < 4; ++b) field[b] = uint8_t(v >> (8 * b));
      if (width < 4 && Pick(rng, 2)) {  // the top of the value, its sign
        for (size_t b = 0; b < width; ++b) field[b] = field[4 - width + b];
      }
    }
    std::memcpy(bytes.data() + at, field, width);
  }
  return bytes;
}

}  // namespace quilex::testing
