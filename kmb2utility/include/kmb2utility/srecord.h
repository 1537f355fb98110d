// Reads the link firmware's Motorola S3 records into the images of the
// flash blocks: each S3 line carries a 32-bit word address and 16-bit words
// (low byte first); other record types are skipped.
#pragma once

#include <platform/core.h>

#include <kmb2utility/flash.h>

class CSRecord {
 public:
  enum { MAX_WORDS = 128 };

  static BYTE HexByte(const char* two);
  // Word count, -1 for a line that is no record, -2 for a record of another type.
  int ParseLine(const char* line, DWORD& address, WORD* words);
  int FindBlock(DWORD address) const;
  int StoreWord(DWORD address, DWORD value);
  int ReadSRecordFile(LPCTSTR path);                   // 0, or -1
  int ParseSRecords(const char* text, size_t length);  // what ReadSRecordFile reads

  CFlashBlocks m_blocks;
};
