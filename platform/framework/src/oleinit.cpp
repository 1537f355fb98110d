// Start-up calls of the programs that have nothing behind them here: OLE and
// control containment.
#include <platform/views.h>

BOOL AFXAPI AfxOleInit() { return TRUE; }
void AFXAPI AfxOleTerm(BOOL) {}
void AFXAPI AfxEnableControlContainer() {}
