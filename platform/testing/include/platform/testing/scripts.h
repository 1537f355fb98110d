// Texts of every script for properties over what users type: letters with
// marks, right-to-left words with their points, Thai and Indic clusters,
// emoji with skin tones and joiners, flags, Hangul of jamo, CJK, line
// breaks.  Drawn from a seeded generator, so that a property runs on fixed
// seeds and a failing seed repeats.
#pragma once

#include <platform/cstring.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quilex::testing {

// UTF-8 of one code point.
inline std::string Utf8(uint32_t c) { return WideToUtf8(std::wstring(1, (wchar_t)c)); }

// The kinds of what a user sees as one character (or a word of them).
enum class ScriptPiece {
  kAsciiWord,
  kLatinWithMarks,  // a letter with 0 to 3 combining marks
  kHebrewWithPoints,
  kArabicWithVowels,
  kThai,
  kDevanagari,
  kEmojiWithSkinTone,
  kEmojiZwjSequence,
  kFlag,
  kHangulJamo,
  kHangulSyllable,
  kCjk,
  kBlank,      // a blank, and now and then a tab
  kLineBreak,  // "\r\n", "\n"
  kCount
};

// One piece of the kind, drawn from rng.
inline std::string ScriptPieceOf(ScriptPiece kind, std::mt19937& rng) {
  auto in = [&](uint32_t a, uint32_t b) { return std::uniform_int_distribution<uint32_t>(a, b)(rng); };
  std::string s;
  switch (kind) {
    case ScriptPiece::kAsciiWord:
      for (uint32_t n = in(1, 6); n > 0; --n) s += (char)in('a', 'z');
      break;
    case ScriptPiece::kLatinWithMarks:
      s = Utf8(in(0, 1) ? in('a', 'z') : in(0xE0, 0xFF));
      for (uint32_t n = in(0, 3); n > 0; --n) s += Utf8(in(0x300, 0x36F));
      break;
    case ScriptPiece::kHebrewWithPoints: {
      static const uint32_t points[] = {0x5B0, 0x5B4, 0x5B7, 0x5B8, 0x5B9, 0x5BC, 0x5C1, 0x5C2};
      s = Utf8(in(0x5D0, 0x5EA));
      for (uint32_t n = in(0, 3); n > 0; --n) s += Utf8(points[in(0, 7)]);
      break;
    }
    case ScriptPiece::kArabicWithVowels:
      for (uint32_t n = in(1, 4); n > 0; --n) {
        s += Utf8(in(0x621, 0x64A));
        if (in(0, 1)) s += Utf8(in(0x64B, 0x652));
      }
      break;
    case ScriptPiece::kThai: {
      static const uint32_t marks[] = {0xE31, 0xE33, 0xE34, 0xE35, 0xE36, 0xE37,
                                       0xE38, 0xE39, 0xE47, 0xE48, 0xE49, 0xE4A};
      s = Utf8(in(0xE01, 0xE2E));
      for (uint32_t n = in(0, 2); n > 0; --n) s += Utf8(marks[in(0, 11)]);
      break;
    }
    case ScriptPiece::kDevanagari:
      s = Utf8(in(0x915, 0x939));
      if (in(0, 1)) s += Utf8(0x94D) + Utf8(in(0x915, 0x939));  // a conjunct
      if (in(0, 1)) s += Utf8(in(0x93E, 0x94C));                // a vowel sign
      break;
    case ScriptPiece::kEmojiWithSkinTone:
      s = Utf8(in(0x1F466, 0x1F469));
      if (in(0, 2)) s += Utf8(in(0x1F3FB, 0x1F3FF));
      break;
    case ScriptPiece::kEmojiZwjSequence:
      for (uint32_t n = in(2, 4); n > 0; --n) {
        if (!s.empty()) s += Utf8(0x200D);
        s += Utf8(in(0x1F466, 0x1F469));
        if (!in(0, 3)) s += Utf8(in(0x1F3FB, 0x1F3FF));
      }
      break;
    case ScriptPiece::kFlag: s = Utf8(in(0x1F1E6, 0x1F1FF)) + Utf8(in(0x1F1E6, 0x1F1FF)); break;
    case ScriptPiece::kHangulJamo:
      s = Utf8(in(0x1100, 0x1112)) + Utf8(in(0x1161, 0x1175));
      if (in(0, 1)) s += Utf8(in(0x11A8, 0x11C2));
      break;
    case ScriptPiece::kHangulSyllable: s = Utf8(in(0xAC00, 0xD7A3)); break;
    case ScriptPiece::kCjk: s = Utf8(in(0x4E00, 0x9FFF)); break;
    case ScriptPiece::kBlank: s = in(0, 5) ? " " : "\t"; break;
    case ScriptPiece::kLineBreak: s = in(0, 1) ? "\r\n" : "\n"; break;
    case ScriptPiece::kCount: break;
  }
  return s;
}

// A text of about `bytes` bytes of pieces of every kind (line breaks only
// when `lines`).
inline std::string ScriptText(std::mt19937& rng, size_t bytes, bool lines = true) {
  std::string s;
  while (s.size() < bytes) {
    auto kind = (ScriptPiece)std::uniform_int_distribution<int>(0, (int)ScriptPiece::kCount - 1)(rng);
    if (kind == ScriptPiece::kLineBreak && !lines) kind = ScriptPiece::kBlank;
    s += ScriptPieceOf(kind, rng);
  }
  return s;
}

// A sentence of each script written without blanks between its words, as
// a user of it types one: Japanese (with its closing marks and quotes),
// Chinese, Thai, Lao, Khmer and Burmese.
struct Sentence {
  const char* script;
  std::string text;
};
inline const std::vector<Sentence>& SentencesWithoutBlanks() {
  static const std::vector<Sentence> sentences = {
      // 日本語のテキストは空白なしで書かれます。「引用」も同じです。
      {"Japanese",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xAF"
       "\xE7\xA9\xBA\xE7\x99\xBD\xE3\x81\xAA\xE3\x81\x97\xE3\x81\xA7\xE6\x9B\xB8\xE3\x81\x8B\xE3\x82\x8C\xE3\x81\xBE"
       "\xE3\x81\x99\xE3\x80\x82\xE3\x80\x8C\xE5\xBC\x95\xE7\x94\xA8\xE3\x80\x8D\xE3\x82\x82\xE5\x90\x8C\xE3\x81\x98"
       "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82"},
      // 中文句子没有空格，也能换行。
      {"Chinese",
       "\xE4\xB8\xAD\xE6\x96\x87\xE5\x8F\xA5\xE5\xAD\x90\xE6\xB2\xA1\xE6\x9C\x89\xE7\xA9\xBA\xE6\xA0\xBC\xEF\xBC\x8C"
       "\xE4\xB9\x9F\xE8\x83\xBD\xE6\x8D\xA2\xE8\xA1\x8C\xE3\x80\x82"},
      // สวัสดีครับวันนี้อากาศดีมากความถี่ของหน่วย
      {"Thai",
       "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1"
       "\xE0\xB8\x9A\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\xB2"
       "\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA8\xE0\xB8\x94\xE0\xB8\xB5\xE0\xB8\xA1\xE0\xB8\xB2\xE0\xB8\x81\xE0\xB8\x84"
       "\xE0\xB8\xA7\xE0\xB8\xB2\xE0\xB8\xA1\xE0\xB8\x96\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x82\xE0\xB8\xAD\xE0\xB8\x87"
       "\xE0\xB8\xAB\xE0\xB8\x99\xE0\xB9\x88\xE0\xB8\xA7\xE0\xB8\xA2"},
      // ສະບາຍດີທ່ານສະບາຍດີບໍ່
      {"Lao",
       "\xE0\xBA\xAA\xE0\xBA\xB0\xE0\xBA\x9A\xE0\xBA\xB2\xE0\xBA\x8D\xE0\xBA\x94\xE0\xBA\xB5\xE0\xBA\x97\xE0\xBB\x88"
       "\xE0\xBA\xB2\xE0\xBA\x99\xE0\xBA\xAA\xE0\xBA\xB0\xE0\xBA\x9A\xE0\xBA\xB2\xE0\xBA\x8D\xE0\xBA\x94\xE0\xBA\xB5"
       "\xE0\xBA\x9A\xE0\xBB\x8D\xE0\xBB\x88"},
      // សួស្តីពិភពលោក
      {"Khmer",
       "\xE1\x9E\x9F\xE1\x9E\xBD\xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9E\xB8\xE1\x9E\x96\xE1\x9E\xB7\xE1\x9E\x97"
       "\xE1\x9E\x96\xE1\x9E\x9B\xE1\x9F\x84\xE1\x9E\x80"},
      // မင်္ဂလာပါကမ္ဘာ
      {"Burmese",
       "\xE1\x80\x99\xE1\x80\x84\xE1\x80\xBA\xE1\x80\xB9\xE1\x80\x82\xE1\x80\x9C\xE1\x80\xAC\xE1\x80\x95\xE1\x80\xAB"
       "\xE1\x80\x80\xE1\x80\x99\xE1\x80\xB9\xE1\x80\x98\xE1\x80\xAC"},
  };
  return sentences;
}

}  // namespace quilex::testing
