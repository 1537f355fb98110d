// Umbrella header of the window system: messages, windows, queues, message
// maps, CWnd and CWinThread.
#pragma once

#include <platform/messages.h>
#include <platform/winuser.h>
#include <platform/scrollbar.h>
#include <platform/cmdtarget.h>
#include <platform/cwnd.h>
#include <platform/winthread.h>
#include <platform/menu.h>
#include <platform/clipboard.h>
#include <platform/menumarks.h>
