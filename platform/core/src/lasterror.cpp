// The calling thread's last error.  It lives in the lowest module so that the
// calls of every module above (and this one's locale calls) can set it.
#include <platform/types.h>

namespace {
thread_local DWORD t_last_error = 0;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }
