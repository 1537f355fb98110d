// One undoable change: a command carries out the inverse of an edit on
// whatever grid core it is given, so all views of one parameter object share
// the undo and redo lists.  The concrete commands and the factory that runs
// the lists are the undo feature's.
#pragma once

#include <platform/core.h>

class CGXGridCore;

class CGXCommand : public CObject {
  DECLARE_DYNAMIC(CGXCommand)

 public:
  ~CGXCommand() override { delete m_pUndoInfo; }
  // Carries the change out on the grid with command type 2 (undo), 3 (redo)
  // or 1 (not recorded); non-zero on success.
  virtual BOOL Execute(CGXGridCore* pGrid, int ctCmd) = 0;
  virtual CString GetDescription() const = 0;

  DWORD m_nRow = 0, m_nCol = 0;  // the current cell when recorded
  BOOL m_bCCell = FALSE;
  CObject* m_pUndoInfo = nullptr;  // the formula engine's undo information (owned)
};
