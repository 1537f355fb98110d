// The container item of the report document; no behaviour of its own.
#pragma once

#include <platform/richview.h>

class CKMB2_UtilityDoc;

class CRichCntrItem : public CRichEditCntrItem {
  DECLARE_SERIAL(CRichCntrItem)
 public:
  explicit CRichCntrItem(REOBJECT* preo = nullptr, CKMB2_UtilityDoc* pContainer = nullptr);
};
