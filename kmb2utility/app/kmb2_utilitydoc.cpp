/*
 * Supplies the report document's embedded items, created on request as CRichCntrItem objects.
 */
#include "kmb2_utilitydoc.h"

#include "richcntritem.h"

IMPLEMENT_DYNCREATE(CKMB2_UtilityDoc, CRichEditDoc)

CRichEditCntrItem* CKMB2_UtilityDoc::CreateClientItem(REOBJECT* preo) const {
  return new CRichCntrItem(preo, const_cast<CKMB2_UtilityDoc*>(this));
}
