// The flash configuration file of the link firmware: up to five flash
// blocks, one text line each, with their word-address range, page flag,
// group key and programming values.  Lines starting with "#" are comments.
#pragma once

#include <platform/core.h>

#include <vector>

struct FLASH_BLOCK {
  DWORD start = 0;  // first word address
  DWORD end = 0;    // last word address
  DWORD page = 0;   // page flag: non-zero for addresses below 0x10000
  DWORD groupKey = 0;
  DWORD values[8] = {};
  DWORD last = 15;
  DWORD firstUsed = 0;  // set by the S-record reader
  DWORD usedLength = 0;
  std::vector<DWORD> image;  // end - start + 1 entries once allocated
  DWORD shared = 0;          // the block shares the table of an earlier one with its group key
  DWORD* table = nullptr;    // 128 entries: its own, or the shared one
  std::vector<DWORD> ownTable;
};

class CFlashBlocks {
 public:
  enum { MAX_BLOCKS = 5, TABLE_ENTRIES = 128, MAX_LINE = 300, MAX_BLOCK_WORDS = 0x10000 };

  int ReadConfig(LPCTSTR path);  // number of blocks, or -1
  // Parses the text of a configuration file (what ReadConfig reads).
  int ParseConfig(const char* text, size_t length);
  // Gives each of the first count records its image (all 0xFFFF) and its
  // table: a shared record takes the table of the first earlier record with
  // its group key.  0, or 255 (an image) / 254 (a table) when memory runs out;
  // -1 for no records or a count outside 0..MAX_BLOCKS.
  static int AllocateBuffers(FLASH_BLOCK* records, int count);
  void FreeBuffers();

  FLASH_BLOCK m_blocks[MAX_BLOCKS];
  int m_nBlocks = 0;

 private:
  bool ParseLine(const char* line);
};
