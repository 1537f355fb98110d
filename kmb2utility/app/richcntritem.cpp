/*
 * Makes the report document's container item serializable; construction goes straight to
 * CRichEditCntrItem.
 */
#include "richcntritem.h"

#include "kmb2_utilitydoc.h"

IMPLEMENT_SERIAL(CRichCntrItem, CRichEditCntrItem, 0)

CRichCntrItem::CRichCntrItem(REOBJECT* preo, CKMB2_UtilityDoc* pContainer) : CRichEditCntrItem(preo, pContainer) {}
