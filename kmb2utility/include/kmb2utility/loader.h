// Hands new link firmware to the download batch file flash_over_jtag.bat:
// the flash configuration file, the S-record file and the parallel-port
// address are its three arguments, and the utility waits until it has ended.
#pragma once

#include <platform/core.h>

#include <memory>

#include <kmb2utility/flash.h>
#include <kmb2utility/srecord.h>

// A JTAG chain driven through the parallel port's data register (base) and
// status register (base + 1).  Data bit 2 is the clock, bit 1 the mode line,
// bit 3 the data out; status bit 7, inverted, is the data in.  Direct port
// access needs privileges an ordinary program does not have on this system,
// so the registers are reached through an interface; without one, nothing
// answers and ResetChain finds no cable.
class CJtagPort {
 public:
  class CPortIo {
   public:
    virtual ~CPortIo() = default;
    virtual void Out(WORD port, BYTE value) = 0;
    virtual BYTE In(WORD port) = 0;
  };

  explicit CJtagPort(CPortIo* io = nullptr, WORD base = 0x378) : m_pIo(io), m_nBase(base) {}

  int ResetChain();                  // 0, or -1 when no cable answers
  BYTE ShiftInstruction(BYTE code);  // the 4 bits read back
  void SelectInstruction();

  int m_nAfter = 0;   // instruction bits of the devices after the target
  int m_nBefore = 0;  // ... and before it

 private:
  void Write(int repeat = 1);
  void Set(int bit) { m_data = BYTE(m_data | (1u << bit)); }
  void Clear(int bit) { m_data = BYTE(m_data & ~(1u << bit)); }
  void Pulse();
  BYTE Status();

  CPortIo* m_pIo;
  WORD m_nBase;
  BYTE m_data = 0;
};

class CLoader {
 public:
  CLoader();
  ~CLoader();
  CLoader(const CLoader&) = delete;
  CLoader& operator=(const CLoader&) = delete;

  // Returns TRUE when the batch file ran (whatever it did); FALSE when a file
  // is missing or the process could not be started.
  BOOL LoadKmb2(const CString& sFile, const CString& cfgFile, int port);

  static const char* const kBatchFile;  // "flash_over_jtag.bat " as on the command line

  // Components available to the loader; the download command uses none.
  CFlashBlocks m_flashBlocks;
  std::unique_ptr<CSRecord> m_pSRecord;
  std::unique_ptr<CJtagPort> m_pJtagPort;
};

// Help > Contents: starts the help viewer with the utility's help file,
// "hh.exe Kmb2Utility.chm ", and does not wait for it.  A viewer that cannot
// be started leaves only a diagnostic trace.  TRUE when it started.
BOOL StartHelpViewer();
