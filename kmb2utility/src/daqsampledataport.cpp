/*
 * Streams 16-bit words from a digital input board through a circular buffer and hands them out in
 * arrival order. InitializePort sets the board up and starts a transfer that fills m_buffer in the
 * background; ReadWords then copies out what is new. Positions are kept as counts of words left in
 * the lap: m_nRemaining is the driver's latest count, m_nMark the count where reading stopped.
 * Both fall as data moves on and jump up at a wrap.
 */
#include <kmb2utility/daqsampledataport.h>

#include <platform/debug.h>
#include <platform/process.h>

#include <cstring>

#include <kmb2utility/reportlog.h>

CDaqSampleDataPort::CDaqSampleDataPort() { std::memset(m_buffer, 0, sizeof m_buffer); }

BOOL CDaqSampleDataPort::InitializePort(HMODULE hNidaq, HMODULE hNidex, int16_t device,
                                        PFN_NIDAQErrorHandler pfnErrorHandler, PFN_DIG_Block_Check pfnBlockCheck) {
  m_nDevice = device;
  m_pfnErrorHandler = pfnErrorHandler;
  m_pfnBlockCheck = pfnBlockCheck;
  auto pfnMakeBuffer = (PFN_NIDAQMakeBuffer)GetProcAddress(hNidex, "NIDAQMakeBuffer");
  // Kept as a member, like m_pfnSetDeviceInfo, because ClearPort calls both again.
  m_pfnGrpConfig = (PFN_DIG_Grp_Config)GetProcAddress(hNidaq, "DIG_Grp_Config");
  auto pfnGrpMode = (PFN_DIG_Grp_Mode)GetProcAddress(hNidaq, "DIG_Grp_Mode");
  m_pfnSetDeviceInfo = (PFN_Set_DAQ_Device_Info)GetProcAddress(hNidaq, "Set_DAQ_Device_Info");
  auto pfnDbConfig = (PFN_DIG_DB_Config)GetProcAddress(hNidaq, "DIG_DB_Config");
  auto pfnBlockIn = (PFN_DIG_Block_In)GetProcAddress(hNidaq, "DIG_Block_In");
  if (!pfnMakeBuffer || !m_pfnGrpConfig || !pfnGrpMode || !m_pfnSetDeviceInfo || !pfnDbConfig || !pfnBlockIn ||
      !m_pfnErrorHandler || !m_pfnBlockCheck)
    return FALSE;  // the command port refuses such a driver before it gets here

  int16_t status = pfnMakeBuffer(m_buffer, BUFFER_WORDS, 2);
  m_pfnErrorHandler(status, "NIDAQMakeBuffer", 0);
  if (status == 0) {
    status = m_pfnGrpConfig(m_nDevice, 2, 2, 0, 0);
    m_pfnErrorHandler(status, "DIG_Grp_Config", 0);
  }
  if (status != 0) {
    ErrorBox("The Device Number for the PCI-DIO-32HS DAQ board may be incorrect");
    return FALSE;
  }
  status = pfnGrpMode(m_nDevice, 2, 3, 0, 1, 1, 1);
  m_pfnErrorHandler(status, "DIG_Grp_Mode", 0);
  if (status == 0) {
    status = m_pfnSetDeviceInfo(m_nDevice, kDaqInfoInputTransfer, kDaqValueInterrupts);
    m_pfnErrorHandler(status, " Set_DAQ_Device_Info ", 0);
  }
  if (status == 0) {
    status = m_pfnSetDeviceInfo(m_nDevice, kDaqInfoBothTransfer, kDaqValueInterrupts);
    m_pfnErrorHandler(status, " Set_DAQ_Device_Info ", 0);
  }
  if (status == 0) {
    status = pfnDbConfig(m_nDevice, 2, 1, 0, 0);
    m_pfnErrorHandler(status, "DIG_DB_Config", 0);
  }
  // The transfer starts last, once group, transfer mode and double buffering are set. The driver
  // goes on writing to m_buffer after this returns, so the object must not move or die before
  // ClearPort.
  if (status == 0) status = pfnBlockIn(m_nDevice, 2, m_buffer, BUFFER_WORDS);
  if (status != 0) {
    OutputDebugString("ERROR in CDaqSampleDataPort::InitializePort\n");
    m_pfnErrorHandler(status, "DIG_Block_In", 0);
    return FALSE;
  }
  m_nRemaining = m_nMark = 0;
  return TRUE;
}

// Call it while hNidaq is still loaded. The null checks let it run after an InitializePort that
// stopped halfway.
void CDaqSampleDataPort::ClearPort(HMODULE hNidaq, HMODULE hNidex) {
  if (m_pfnSetDeviceInfo) {
    int16_t status = m_pfnSetDeviceInfo(m_nDevice, kDaqInfoInputTransfer, kDaqValueInterrupts);
    if (m_pfnErrorHandler) m_pfnErrorHandler(status, "Set_DAQ_Device_Info", 0);
  }
  if (auto pfnBlockClear = (PFN_DIG_Block_Clear)GetProcAddress(hNidaq, "DIG_Block_Clear")) pfnBlockClear(m_nDevice, 2);
  if (m_pfnGrpConfig) m_pfnGrpConfig(m_nDevice, 2, 0, 0, 0);
}

// With compare FALSE the unread words are dropped and the result is TRUE; otherwise TRUE means no
// new words since the mark.
BOOL CDaqSampleDataPort::SyncMark(BOOL compare) {
  if (m_pfnBlockCheck) {
    int16_t status = m_pfnBlockCheck(m_nDevice, 2, &m_nRemaining);
    if (m_pfnErrorHandler) m_pfnErrorHandler(status, "DIG_Block_Check", 0);
  }
  if (!compare) m_nMark = m_nRemaining;
  return m_nMark == m_nRemaining;
}

UINT CDaqSampleDataPort::GetAvailable() const {
  if (m_nRemaining < m_nMark) return m_nMark - m_nRemaining;
  // The count went up, so the driver has wrapped. In a buffer of 1000 words, mark 200 and
  // remaining 900 give 300 new words.
  if (m_nRemaining > m_nMark) return m_nMark + BUFFER_WORDS - m_nRemaining;
  return 0;
}

UINT CDaqSampleDataPort::ReadWords(WORD* destination, UINT maximum) {
  if (!m_pfnBlockCheck) return 0;
  int16_t status = m_pfnBlockCheck(m_nDevice, 2, &m_nRemaining);
  if (m_pfnErrorHandler) m_pfnErrorHandler(status, "DIG_Block_Check", 0);
  if (status != 0) return 0;
  UINT available = GetAvailable();
  UINT n = maximum < available ? maximum : available;
  // Words left become an index: in that example mark 200 gives index 800.
  UINT index = (BUFFER_WORDS - m_nMark % BUFFER_WORDS) % BUFFER_WORDS;
  for (UINT i = 0; i < n; ++i) {
    destination[i] = WORD(m_buffer[index]);
    index = (index + 1) % BUFFER_WORDS;
  }
  // Unread words stay queued: taking 50 of those 300 gives 900 + 250 = 1150, wrapped to 150, which
  // is index 850.
  m_nMark = m_nRemaining + (available - n);
  if (m_nMark > BUFFER_WORDS) m_nMark -= BUFFER_WORDS;
  return n;
}
