// Feeds arbitrary text to the flash configuration reader and, over the
// blocks it found, to the S-record reader: neither may crash, read past its
// input or write outside a block's image.
#include <cstdint>
#include <cstdlib>

#include <kmb2utility/srecord.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  CSRecord records;
  int blocks = records.m_blocks.ParseConfig(text, size);
  if (blocks < 0 || blocks > CFlashBlocks::MAX_BLOCKS) abort();
  if (CFlashBlocks::AllocateBuffers(records.m_blocks.m_blocks, blocks) != 0) return 0;
  records.ParseSRecords(text, size);
  for (int i = 0; i < blocks; ++i) {
    const FLASH_BLOCK& b = records.m_blocks.m_blocks[i];
    if (b.usedLength > b.image.size()) abort();
  }
  records.m_blocks.FreeBuffers();
  return 0;
}
