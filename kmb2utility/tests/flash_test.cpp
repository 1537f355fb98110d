// The loader's unused components: the flash configuration and S-record
// readers and the parallel-port JTAG routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kmb2utility/loader.h>
#include <platform/namedfile.h>
#include <platform/tempdir.h>
#include <platform/testing/namedfiles.h>

#include <cstdlib>

namespace {

const char kConfig[] =
    "# two blocks sharing a group, one of their own\n"
    "1 0x0000 0x00FF 1 0x10 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x3\n"
    "2 0x0100 0x01FF 0 0x10 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n"
    "3 0x0200 0x02FF 1 0x11 0x1 0x2 0x3\n"                      // too few values: no block
    "4 0x0300 0x02FF 1 0x12 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n"  // runs backwards: no block
    "5 0x0400 0x040F 0 0x13 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n";

TEST(Kmb2Flash, ConfigurationBlocks) {
  CFlashBlocks blocks;
  ASSERT_EQ(blocks.ParseConfig(kConfig, sizeof kConfig - 1), 3);
  EXPECT_EQ(blocks.m_blocks[0].last, 3u);
  EXPECT_EQ(blocks.m_blocks[1].last, 15u);  // 13 values: the last is 15
  EXPECT_EQ(blocks.m_blocks[0].shared, 0u);
  EXPECT_EQ(blocks.m_blocks[1].shared, 1u);
  EXPECT_EQ(blocks.m_blocks[2].start, 0x400u);
  ASSERT_EQ(CFlashBlocks::AllocateBuffers(blocks.m_blocks, blocks.m_nBlocks), 0);
  EXPECT_EQ(blocks.m_blocks[0].image.size(), 0x100u);
  EXPECT_EQ(blocks.m_blocks[0].image[7], 0xFFFFu);
  EXPECT_EQ(blocks.m_blocks[1].table, blocks.m_blocks[0].table);
  EXPECT_NE(blocks.m_blocks[2].table, blocks.m_blocks[0].table);
  // Only the records counted get buffers; a count the table cannot hold is refused.
  CFlashBlocks two;
  ASSERT_EQ(two.ParseConfig(kConfig, sizeof kConfig - 1), 3);
  ASSERT_EQ(CFlashBlocks::AllocateBuffers(two.m_blocks, 2), 0);
  EXPECT_EQ(two.m_blocks[1].table, two.m_blocks[0].table);
  EXPECT_TRUE(two.m_blocks[2].image.empty());
  EXPECT_EQ(two.m_blocks[2].table, nullptr);
  EXPECT_EQ(CFlashBlocks::AllocateBuffers(two.m_blocks, CFlashBlocks::MAX_BLOCKS + 1), -1);
  EXPECT_EQ(CFlashBlocks::AllocateBuffers(nullptr, 1), -1);

  std::string six;
  for (int i = 0; i < 6; ++i) six += "1 0x0 0xF 1 0x1 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0x8\n";
  EXPECT_EQ(blocks.ParseConfig(six.data(), six.size()), 5);
  EXPECT_EQ(blocks.ReadConfig("/nonexistent/board.cfg"), -1);
}

TEST(Kmb2Flash, SRecordLines) {
  CSRecord r;
  DWORD address = 0;
  WORD words[CSRecord::MAX_WORDS];
  EXPECT_EQ(r.ParseLine("X30D00000010\n", address, words), -1);
  EXPECT_EQ(r.ParseLine("S00600004844521B\n", address, words), -2);
  EXPECT_EQ(r.ParseLine("S3050001000\n", address, words), -1);
  ASSERT_EQ(r.ParseLine("S30D000101004433221100FFEEDDE8\n", address, words), 4);
  EXPECT_EQ(address, 0x00010100u);
  EXPECT_EQ(words[0], 0x3344);  // low byte first
  EXPECT_EQ(words[3], 0xDDEE);
  ASSERT_EQ(r.ParseLine("S30D000101004433221100FFEEDDE8\r\n", address, words), 4);
  EXPECT_EQ(CSRecord::HexByte("zz"), 0);
  EXPECT_EQ(CSRecord::HexByte("a5"), 0xA5);
}

TEST(Kmb2Flash, RecordsFillTheBlocksByPage) {
  CSRecord r;
  ASSERT_EQ(r.m_blocks.ParseConfig(kConfig, sizeof kConfig - 1), 3);
  ASSERT_EQ(CFlashBlocks::AllocateBuffers(r.m_blocks.m_blocks, r.m_blocks.m_nBlocks), 0);
  EXPECT_EQ(r.FindBlock(0x00010), 0);   // below 0x10000: a paged block
  EXPECT_EQ(r.FindBlock(0x10110), 1);   // above: an unpaged block
  EXPECT_EQ(r.FindBlock(0x10000), -1);  // 0x10000 itself fits no block
  EXPECT_EQ(r.FindBlock(0x00110), -1);
  const char records[] =
      "S00600004844521B\n"
      "S30D00000010341278563412785604\n"
      "S30D000101204433221100FFEEDDE8\n"
      "S70500000000FA\n";
  ASSERT_EQ(r.ParseSRecords(records, sizeof records - 1), 0);
  EXPECT_EQ(r.m_blocks.m_blocks[0].firstUsed, 0x10u);
  EXPECT_EQ(r.m_blocks.m_blocks[0].usedLength, 4u);
  EXPECT_EQ(r.m_blocks.m_blocks[0].image[0x10], 0x1234u);
  EXPECT_EQ(r.m_blocks.m_blocks[1].firstUsed, 0x120u);
  EXPECT_EQ(r.m_blocks.m_blocks[1].usedLength, 4u);
  EXPECT_EQ(r.m_blocks.m_blocks[1].image[0x22], 0xFF00u);
  EXPECT_EQ(r.m_blocks.m_blocks[2].usedLength, 0u);
}

// The configuration and S-record readers take only a regular file within the
// bound: a FIFO nobody writes to, a device, a folder or a file past the bound
// is a file that cannot be opened (-1) at once.
TEST(Kmb2Flash, NamesThatAreNoRegularFilesCannotBeOpened) {
  using quilex::testing::NamedFileKind;
  const std::string dir = quilex::MakeTempFolder("kmb2-flash");
  ASSERT_FALSE(dir.empty());
  const auto configs = quilex::testing::MakeNamedFileCases(dir, quilex::kMaxNamedFileBytes, kConfig, ".cfg");
  quilex::testing::ExpectEachNamedFile(configs, [](const quilex::testing::NamedFileCase& c) {
    CFlashBlocks blocks;
    return blocks.ReadConfig(c.path.c_str()) == (c.kind == NamedFileKind::Good ? 3 : c.regular() ? 0 : -1);
  });
  const auto records =
      quilex::testing::MakeNamedFileCases(dir, quilex::kMaxNamedFileBytes, "S30D00000010341278563412785604\n", ".S");
  quilex::testing::ExpectEachNamedFile(records, [](const quilex::testing::NamedFileCase& c) {
    CSRecord r;
    if (r.m_blocks.ParseConfig(kConfig, sizeof kConfig - 1) != 3 ||
        CFlashBlocks::AllocateBuffers(r.m_blocks.m_blocks, r.m_blocks.m_nBlocks) != 0)
      return false;
    if (r.ReadSRecordFile(c.path.c_str()) != (c.regular() ? 0 : -1)) return false;
    return r.m_blocks.m_blocks[0].usedLength == (c.kind == NamedFileKind::Good ? 4u : 0u);
  });
  std::system(("rm -rf " + dir).c_str());
}

// A cable that loops data bit 6 to status bit 3 and returns data out
// inverted on status bit 7.
class LoopbackCable : public CJtagPort::CPortIo {
 public:
  void Out(WORD port, BYTE value) override {
    EXPECT_EQ(port, 0x378);
    if ((value & 0x04) && !(data & 0x04)) ++clocks;
    data = value;
  }
  BYTE In(WORD port) override {
    EXPECT_EQ(port, 0x379);
    return BYTE(((data & 0x40) ? 0x08 : 0) | ((data & 0x08) ? 0 : 0x80));
  }
  BYTE data = 0;
  int clocks = 0;
};

TEST(Kmb2Flash, JtagChain) {
  CJtagPort none;
  EXPECT_EQ(none.ResetChain(), -1);  // nothing answers: no cable

  LoopbackCable cable;
  CJtagPort port(&cable);
  EXPECT_EQ(port.ResetChain(), 0);
  EXPECT_EQ(cable.clocks, 13);  // raising the clock line, ten pulses, two more
  for (BYTE code : {0x0, 0x2, 0x5, 0xF}) EXPECT_EQ(port.ShiftInstruction(code), code);
  port.m_nAfter = 3;
  port.m_nBefore = 2;
  cable.clocks = 0;
  port.SelectInstruction();
  EXPECT_EQ(cable.clocks, 3 + 3 + 4 + 2 + 2);
}

}  // namespace
