/*
 * Implements the server link by handing each call straight to its QZ_ function in the client
 * library, adding no checks, locking or state of its own.
 */
#include <mox/MoxLink.h>

namespace quilex::mox {

void QuilClientLink::InitClient(HWND window) { QZ_InitClientEx3(0, 0, window); }
void QuilClientLink::CloseClient() { QZ_CloseClient(); }
int QuilClientLink::IsKlassorRunning() { return QZ_IsKlassorRunning(); }
int QuilClientLink::GetTimeStampTick() { return QZ_GetTimeStampTick(); }
void QuilClientLink::GetNumNIDAQCards(int* cards) { QZ_GetNumNIDAQCards(cards); }
int QuilClientLink::GetNIDAQNumChannels() { return QZ_GetNIDAQNumChannels(); }
void QuilClientLink::GetSlowInfo256(int* rates, int* values, int* gains) { QZ_GetSlowInfo256(rates, values, gains); }
void QuilClientLink::GetNIDAQCardSlow4(int* slow) { QZ_GetNIDAQCardSlow4(slow); }
int QuilClientLink::GetPollingInterval() { return QZ_GetPollingInterval(); }
void QuilClientLink::GetNumUnits(int* units) { QZ_GetNumUnits(units); }

// The caller's n and records pass through unchanged. The call's four further results land in
// locals and are dropped, so callers cannot see them.
void QuilClientLink::GetRecords(int* n, LongWaveFormStructure* records) {
  int count = 0, lost = 0, w14 = 0, w15 = 0;
  QZ_GetLongWaveFormStructuresEx2(n, records, &count, &lost, &w14, &w15);
}

}  // namespace quilex::mox
