// The link to the acquisition server through the client library.
#include <jorn/QuilClientLink.h>

#include <quilclient/QuilClient.h>

namespace quilex::jorn {

// Forwards each link call to one client library function with the arguments in the same order, and
// keeps no state of its own, so a connection made by Open lives in the library.
bool QuilClientLink::Open(HWND window) { return QZ_InitClientEx3(0, 0, window) != 0; }
void QuilClientLink::Close() { QZ_CloseClient(); }
// The commands return nothing, so a caller cannot learn here whether the server took them.
void QuilClientLink::SendSerialCommand(const char* text) { QZ_SendSerialCommand(text); }
void QuilClientLink::OON_Ex(int board, int channel, int output) { QZ_OON_Ex(board, channel, output); }
void QuilClientLink::OOF_Ex(int board, int output) { QZ_OOF_Ex(board, output); }
void QuilClientLink::SetActiveChannel(int channel) { QZ_SetActiveChannel(channel); }
int QuilClientLink::GetActiveChannel() { return QZ_GetActiveChannel(); }
void QuilClientLink::GetChannelInfo(int* a, int* b, int* c) { QZ_GetChannelInfo(a, b, c); }
void QuilClientLink::GetOUTInfoEx(int* a, int* b, int* c, int* d) { QZ_GetOUTInfoEx(a, b, c, d); }
int QuilClientLink::IsKlassorRunning() { return QZ_IsKlassorRunning(); }

}  // namespace quilex::jorn
