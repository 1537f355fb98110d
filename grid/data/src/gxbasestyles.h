// Reading a styles table: the base styles its own styles name are looked up
// once the whole table is read (a style may be based on one stored after
// it), against the names and resource ids the whole table gives.
#pragma once

#include <grid/gxstyle.h>

#include <vector>

class GXLaterBaseStyles {
 public:
  struct Name {
    CGXStyle* pStyle;
    DWORD nResourceId;  // the base style by its resource id, else
    CString name;       // by its name
    WORD nRecord;       // the record of the table whose style holds it
  };
  // Collects the base-style names of the styles read on this thread while
  // it lives (scopes nest).
  GXLaterBaseStyles();
  ~GXLaterBaseStyles();
  GXLaterBaseStyles(const GXLaterBaseStyles&) = delete;
  GXLaterBaseStyles& operator=(const GXLaterBaseStyles&) = delete;
  static GXLaterBaseStyles* Current();

  std::vector<Name> names;
  WORD nRecord = 0;  // the record being read

 private:
  GXLaterBaseStyles* m_pPrevious;
};

// A base-style id that a style can hold (styles keep one byte of it): one
// beyond it names no base style a style keeps, as one not found (0).
inline WORD GXBaseStyleIdKept(WORD id) { return id <= 0xFF ? id : 0; }
