// The report document: a rich-text document.
#pragma once

#include <platform/richview.h>

class CKMB2_UtilityDoc : public CRichEditDoc {
  DECLARE_DYNCREATE(CKMB2_UtilityDoc)
 public:
  CKMB2_UtilityDoc() = default;
  CRichEditCntrItem* CreateClientItem(REOBJECT* preo) const override;
};
