// The thread's idle time frees the temporary objects of the calling thread:
// the window objects made for handles without one and, through the function
// the drawing layer installs, its wrappers of device contexts and drawing
// objects (CWinThread::OnIdle).
#pragma once

namespace quilex::user {

using TempObjectsFree = void (*)();
void SetTempObjectsFree(TempObjectsFree fn);

}  // namespace quilex::user
