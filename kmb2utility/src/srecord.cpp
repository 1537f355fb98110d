/*
 * Loads S3 records into the flash block images. ParseLine turns a line into an address and 16-bit
 * words, StoreWord puts each word into the block that FindBlock picks, and ParseSRecords then
 * works out the used range of every block. The images must have their size beforehand, because a
 * word past the end of its image is refused.
 */
#include <kmb2utility/srecord.h>

#include <platform/debug.h>
#include <platform/namedfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

BYTE CSRecord::HexByte(const char* two) {
  int hi = HexDigit(two[0]);
  // The second character is not read after a bad first one, which may be the string's terminator.
  int lo = hi < 0 ? -1 : HexDigit(two[1]);
  if (hi < 0 || lo < 0) {
    quilex::DebugPrintf("Hex2dec conversion error: %c\r\n", hi < 0 ? two[0] : two[1]);
    return 0;
  }
  return BYTE(hi * 16 + lo);
}

int CSRecord::ParseLine(const char* line, DWORD& address, WORD* words) {
  if (!line || line[0] != 'S') {
    OutputDebugString("S-record file line does not start with \"S\"\r\n");
    return -1;
  }
  // Other record types give -2 without a message; the caller's loop skips any negative count.
  if (line[1] != '3') return -2;
  size_t length = std::strlen(line);  // with the line end as read
  if (length <= 15) {
    OutputDebugString("S-record file line is too short to be valid\r\n");
    return -1;
  }
  address = (DWORD(HexByte(line + 4)) << 24) | (DWORD(HexByte(line + 6)) << 16) | (DWORD(HexByte(line + 8)) << 8) |
            HexByte(line + 10);
  // The data run from position 12 to the checksum; the line end, whatever
  // it is (LF or CR LF), is no data.
  size_t text = length;
  while (text > 0 && (line[text - 1] == '\n' || line[text - 1] == '\r')) --text;
  // Twelve characters precede the data and two of checksum follow: 22 characters hold (22 - 14) /
  // 4 = 2 words.
  int count = text >= 14 ? int((text - 14) / 4) : 0;
  if (count > MAX_WORDS) count = MAX_WORDS;
  for (int i = 0; i < count; ++i) {
    const char* p = line + 12 + 4 * i;
    // The low byte comes first, so the text "3412" becomes 0x1234.
    words[i] = WORD(HexByte(p) | (HexByte(p + 2) << 8));
  }
  return count;
}

int CSRecord::FindBlock(DWORD address) const {
  DWORD offset = address % 0x10000;
  for (int i = 0; i < m_blocks.m_nBlocks; ++i) {
    const FLASH_BLOCK& b = m_blocks.m_blocks[i];
    if (offset < b.start || offset > b.end) continue;
    if (address > 0x10000 && b.page == 0) return i;
    if (address < 0x10000 && b.page != 0) return i;
  }
  return -1;
}

int CSRecord::StoreWord(DWORD address, DWORD value) {
  int i = FindBlock(address);
  if (i < 0) return -1;
  FLASH_BLOCK& b = m_blocks.m_blocks[i];
  DWORD index = address % 0x10000 - b.start;
  if (index >= b.image.size()) return -1;  // the block's image is not allocated
  b.image[index] = value;
  return 0;
}

int CSRecord::ReadSRecordFile(LPCTSTR path) {
  std::string text;
  if (!quilex::ReadNamedFile(path, text)) {
    quilex::DebugPrintf("Cannot open file \"%s\"\r\n", path ? path : "");
    return -1;
  }
  return ParseSRecords(text.data(), text.size());
}

int CSRecord::ParseSRecords(const char* text, size_t length) {
  size_t pos = 0;
  WORD words[MAX_WORDS];
  while (pos < length) {
    size_t eol = pos;
    while (eol < length && text[eol] != '\n') ++eol;
    if (eol < length) ++eol;  // the line end belongs to the line as read
    std::string line(text + pos, std::min(eol - pos, size_t(CFlashBlocks::MAX_LINE)));
    // Moves past the whole line even if the copy was cut at MAX_LINE, so the tail is not parsed as
    // a line of its own.
    pos = eol;
    if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
    DWORD address = 0;
    int count = ParseLine(line.c_str(), address, words);
    for (int i = 0; i < count; ++i)
      if (StoreWord(address + DWORD(i), words[i]) != 0)
        quilex::DebugPrintf("S-record word refused at address 0x%04X\r\n", unsigned(address & 0xFFFF));
  }
  for (int i = 0; i < m_blocks.m_nBlocks; ++i) {
    FLASH_BLOCK& b = m_blocks.m_blocks[i];
    // An index equal to the image size means that no used word has been found yet.
    size_t first = b.image.size(), last = 0;
    for (size_t k = 0; k < b.image.size(); ++k)
      if (b.image[k] != 0xFFFF) {
        if (first == b.image.size()) first = k;
        last = k;
      }
    if (first == b.image.size()) {
      b.firstUsed = b.start;
      b.usedLength = 0;
    } else {
      b.firstUsed = b.start + DWORD(first);
      // Gaps count as used: with first 3 and last 9 the length is 7, even if words between them
      // are 0xFFFF.
      b.usedLength = DWORD(last - first + 1);
    }
  }
  return 0;
}
