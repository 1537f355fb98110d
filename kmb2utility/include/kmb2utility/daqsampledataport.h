// The board's input group: 16-bit words from the KMB2 link, written by the
// board into a 10240-word circular buffer.  The reader keeps a mark, the
// remaining count that corresponds to its position; the next word to read is
// at index (10240 - mark) mod 10240.
#pragma once

#include <platform/core.h>

#include <kmb2utility/nidaq.h>

class CDaqSampleDataPort {
 public:
  enum { BUFFER_WORDS = 10240 };

  CDaqSampleDataPort();

  BOOL InitializePort(HMODULE hNidaq, HMODULE hNidex, int16_t device, PFN_NIDAQErrorHandler pfnErrorHandler,
                      PFN_DIG_Block_Check pfnBlockCheck);
  void ClearPort(HMODULE hNidaq, HMODULE hNidex);
  BOOL SyncMark(BOOL compare);
  UINT ReadWords(WORD* destination, UINT maximum);
  UINT GetAvailable() const;

 private:
  int16_t m_buffer[BUFFER_WORDS];
  PFN_Set_DAQ_Device_Info m_pfnSetDeviceInfo = nullptr;
  PFN_NIDAQErrorHandler m_pfnErrorHandler = nullptr;
  PFN_DIG_Grp_Config m_pfnGrpConfig = nullptr;
  PFN_DIG_Block_Check m_pfnBlockCheck = nullptr;
  int16_t m_nDevice = 0;
  uint32_t m_nRemaining = 0;
  uint32_t m_nMark = 0;
};
