/*
 * Reads flash block definitions from a text file and gives the blocks their working memory.
 * Parsing fills m_blocks from the front and marks blocks whose group key was seen before;
 * AllocateBuffers later uses that mark to let such blocks share one table. The table pointers
 * reach into another block's vector, so the buffers have to be released together.
 */
#include <kmb2utility/flash.h>

#include <platform/debug.h>
#include <platform/namedfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

int CFlashBlocks::ReadConfig(LPCTSTR path) {
  std::string text;
  if (!quilex::ReadNamedFile(path, text)) {
    quilex::DebugPrintf("Cannot open file \"%s\"\r\n", path ? path : "");
    return -1;
  }
  return ParseConfig(text.data(), text.size());
}

int CFlashBlocks::ParseConfig(const char* text, size_t length) {
  // Old buffers go first, since the records holding them are about to be overwritten. An
  // unreadable file makes ReadConfig return before this point and leaves the earlier blocks in
  // place.
  FreeBuffers();
  m_nBlocks = 0;
  size_t pos = 0;
  while (pos < length && m_nBlocks < MAX_BLOCKS) {
    size_t eol = pos;
    while (eol < length && text[eol] != '\n') ++eol;
    // A line longer than a line may be is cut; its rest is no line of its own.
    std::string line(text + pos, std::min(eol - pos, size_t(MAX_LINE)));
    pos = eol < length ? eol + 1 : eol;
    if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
    if (!line.empty() && line[0] == '#') continue;
    if (ParseLine(line.c_str())) ++m_nBlocks;
  }
  quilex::DebugPrintf("%d flash blocks defined in the config file.\r\n", m_nBlocks);
  return m_nBlocks;
}

bool CFlashBlocks::ParseLine(const char* line) {
  int number = 0, page = 0;
  unsigned start = 0, end = 0, key = 0, v[8] = {}, last = 15;
  int n = std::sscanf(line, "%d 0x%x 0x%x %d 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x", &number, &start, &end,
                      &page, &key, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &last);
  // Thirteen fields are required: number, start, end, page, key and eight values. The fourteenth
  // is optional and defaults to 15.
  if (n < 13) return false;  // the next line reuses the record
  if (n == 13) last = 15;
  // A block must run forwards and fit the 16-bit word addresses it is matched against.
  if (end < start || end - start >= MAX_BLOCK_WORDS) return false;
  FLASH_BLOCK& b = m_blocks[m_nBlocks];
  b = FLASH_BLOCK();
  b.start = start;
  b.end = end;
  b.page = DWORD(page);
  b.groupKey = key;
  for (int i = 0; i < 8; ++i) b.values[i] = v[i];
  b.last = last;
  // The first block with a key stays unshared and so becomes the owner of the table; later ones
  // with that key are marked.
  for (int i = 0; i < m_nBlocks; ++i)
    if (m_blocks[i].groupKey == key) b.shared = 1;
  return true;
}

int CFlashBlocks::AllocateBuffers(FLASH_BLOCK* records, int count) {
  if (!records || count < 0 || count > MAX_BLOCKS) return -1;
  for (int i = 0; i < count; ++i) {
    FLASH_BLOCK& b = records[i];
    try {
      // The end address is inclusive: 0x1000 to 0x1FFF gives 0x1000 words, and a block with start
      // equal to end gives one.
      b.image.assign(size_t(b.end - b.start) + 1, 0xFFFF);
    } catch (const std::bad_alloc&) {
      quilex::DebugPrintf("Memory allocation error for flash block #%d\r\n", i);
      return 255;
    }
    b.table = nullptr;
    // Earlier records already have their table here, so the order of the records matters. If no
    // record before this one has the key, the block gets its own table below.
    if (b.shared) {
      for (int j = 0; j < i; ++j)
        if (records[j].groupKey == b.groupKey) {
          b.table = records[j].table;
          break;
        }
    }
    if (!b.table) {
      try {
        b.ownTable.assign(TABLE_ENTRIES, 0);
      } catch (const std::bad_alloc&) {
        quilex::DebugPrintf("Memory allocation error for flash block #%d\r\n", i);
        return 254;
      }
      b.table = b.ownTable.data();
    }
  }
  return 0;
}

void CFlashBlocks::FreeBuffers() {
  for (auto& b : m_blocks) {
    b.image.clear();
    b.image.shrink_to_fit();
    b.ownTable.clear();
    b.ownTable.shrink_to_fit();
    b.table = nullptr;
  }
}
