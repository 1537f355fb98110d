// The chart wizard's font and Misc pages, and the sheet's operations on the
// list of components: adding, deleting, moving, renaming, the drawing area,
// tool tips and the close question.
#include <chart/wkgbackground.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglabel.h>
#include <chart/wkglegend.h>
#include <chart/wkgscale.h>
#include <chart/wkgtextpanel.h>
#include <chart/wkgtitle.h>
#include <chart/wkgwizard.h>
#include <platform/commdlg.h>
#include <platform/framework.h>

namespace {
// WM_COMMAND carries the control id in the low word and the notification code in the high word.
// Both must match, so another notification from the same button, such as a focus change, is not
// taken for a click.
bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

// Null when the page sits in a sheet of another class, so callers test the result before they use
// it.
WKGWizSheet* SheetOf(CPropertyPage* page) { return dynamic_cast<WKGWizSheet*>(page->GetSheet()); }

// Controls to members, then the sheet applies the page at once.
void ApplyAtOnce(CPropertyPage* page) {
  // UpdateData returns FALSE when a field does not convert, for instance letters in a number
  // field. The sheet is then not told, and the page's message goes out only with members that
  // match the controls.
  WKGWizSheet* sheet = SheetOf(page);
  if (sheet && page->UpdateData(TRUE)) sheet->SendMessage(WM_WIZ_PAGECHANGED);
}
}  // namespace

// ---- Font style ---------------------------------------------------------------------------------

CFontStyle::CFontStyle() : WKGComponentPage(IDD_WIZ_FONT) {}

// Runs in both directions: UpdateData(TRUE) fills the members, UpdateData(FALSE) the controls. The
// two radio members hold the index of the checked button within its group, counted from the button
// named here, or -1 when none is checked. The swatch's colour has no line here, so code that
// changes it must repaint the swatch itself.
void CFontStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_COMPONENT, m_component);
  DDX_Control(pDX, IDC_WIZ_FONT_SWATCH, m_swatchText);
  DDX_Radio(pDX, IDC_WIZ_ALIGN_LEFT, m_nAlignment);
  DDX_Text(pDX, IDC_WIZ_FONT_FACE, m_strFace);
  DDX_Text(pDX, IDC_WIZ_FONT_SIZE, m_nSize);
  DDX_Check(pDX, IDC_WIZ_FONT_BOLD, m_bBold);
  DDX_Check(pDX, IDC_WIZ_FONT_ITALIC, m_bItalic);
  DDX_Check(pDX, IDC_WIZ_FONT_STRIKE, m_bStrikeOut);
  DDX_Check(pDX, IDC_WIZ_FONT_UNDERLINE, m_bUnderline);
  DDX_Check(pDX, IDC_WIZ_FONT_AUTOSIZE, m_bAutoSize);
  DDX_Radio(pDX, IDC_WIZ_FONT_PART_TITLE, m_nPart);
}

// Ids that the dialog does not have are skipped. DeleteComponent passes 0 here once no component
// is left to edit.
void CFontStyle::EnableControls(int enable) {
  for (int id : {21751, 21741, 21752, 21775, 21742, 21744, 21745, 21743, 21765, 21766, 21746, 21747, 21749, 21748})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

// Records the members as the page now shows them. ApplyFontPage compares against this record to
// tell what the user changed, so a value missing here could not be told from an edited one.
void CFontStyle::KeepShown() {
  m_shown.Clear();
  for (const int* v : {&m_nAlignment, &m_nSize, &m_bBold, &m_bItalic, &m_bStrikeOut, &m_bUnderline, &m_bAutoSize})
    m_shown.Keep(*v);
  m_shown.Keep(m_strFace);
  m_shown.Keep(m_swatchText.m_crColor);
}

// Cancelling leaves the page untouched. On OK the members are filled from the dialog, copied to
// the controls and then announced to the sheet.
void CFontStyle::OnChooseFont() {
  CFontDialog dlg(nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dlg.DoModal() != IDOK) return;
  LOGFONT lf;
  dlg.GetCurrentFont(&lf);
  m_strFace = dlg.GetFaceName();
  // GetSize gives tenths of a point, so 120 becomes 12; the division drops a remainder, so 105
  // becomes 10.
  m_nSize = dlg.GetSize() / 10;
  // Only a weight of exactly 700 ticks the bold box; the page has no field for weights in between.
  m_bBold = lf.lfWeight == 700 ? 1 : 0;
  m_bItalic = lf.lfItalic ? 1 : 0;
  m_bUnderline = lf.lfUnderline ? 1 : 0;
  m_bStrikeOut = lf.lfStrikeOut ? 1 : 0;
  m_swatchText.m_crColor = dlg.GetColor();
  // The controls get the new values before the sheet is told, so a handler that reads the controls
  // back finds the chosen font and not the previous one.
  UpdateData(FALSE);
  if (m_swatchText.m_hWnd) m_swatchText.Invalidate(TRUE);
  if (WKGWizSheet* sheet = SheetOf(this)) sheet->SendMessage(WM_WIZ_PAGECHANGED);
}

// The page's own buttons come first, then the commands WKGPageCommand handles, and what is left
// goes to the base class. Returning TRUE ends the routing of the message.
BOOL CFontStyle::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_WIZ_FONT_CHOOSE && code == BN_CLICKED) return OnChooseFont(), TRUE;
  if ((id == IDC_WIZ_FONT_COLOR || id == IDC_WIZ_FONT_SWATCH) && code == BN_CLICKED) {
    if (m_swatchText.ChooseColour(nullptr)) ApplyAtOnce(this);
    return TRUE;
  }
  // Switching between title and body changes what is shown, not the component, so the sheet gets
  // the select message instead of the page-changed one. UpdateData must run first: m_nPart decides
  // which half of a text panel LoadFontPage reads and ApplyFontPage writes.
  if ((id == IDC_WIZ_FONT_PART_TITLE || id == IDC_WIZ_FONT_PART_BODY) && code == BN_CLICKED) {
    WKGWizSheet* sheet = SheetOf(this);
    if (sheet && UpdateData(TRUE)) sheet->SendMessage(WM_WIZ_SELECTCOMPONENT);
    return TRUE;
  }
  if (WKGPageCommand(this, id, code)) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Misc ---------------------------------------------------------------------------------------

CAdvancedPage::CAdvancedPage() : CPropertyPage(IDD_WIZ_MISC) {}

void CAdvancedPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WIZ_ADD_KIND, m_add);
  DDX_Control(pDX, IDC_WIZ_ORDER, m_order);
  DDX_Check(pDX, IDC_WIZ_SCROLLVIEW, m_bScrollView);
  DDX_Check(pDX, IDC_WIZ_SHOW_CONTENT, m_bShowContent);
  DDX_Check(pDX, IDC_WIZ_SHOW_GRID, m_bShowGrid);
  DDX_Check(pDX, IDC_WIZ_SNAP, m_bSnap);
  // Any width: the preview draws and snaps to at least every pixel.
  DDX_Text(pDX, IDC_WIZ_GRID_WIDTH, m_nGridWidth);
}

// Goes by the member and not by the check box, so m_bShowGrid must be up to date before the call.
void CAdvancedPage::ShowGridControls() {
  for (int id : {(int)IDC_WIZ_GRID_LABEL, (int)IDC_WIZ_GRID_WIDTH, (int)IDC_WIZ_SNAP})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(m_bShowGrid ? SW_SHOW : SW_HIDE);
}

// The last entry of the order box stands for the end of the list and is no component, so it can be
// neither moved nor passed. The target is the entry to insert before, counted before the move.
// With three components and the end entry (n = 4), moving entry 0 down gives to = 2 and select =
// 1; moving it to the end gives to = 3 and select = 2. A move that is not possible leaves to at
// -1.
void CAdvancedPage::OnMove(int id) {
  WKGWizSheet* sheet = SheetOf(this);
  if (!sheet || !m_order.m_hWnd) return;
  const int s = m_order.GetCurSel(), n = m_order.GetCount();
  int to = -1, select = -1;
  if (id == IDC_WIZ_MOVE_UP && s > 0 && s < n - 1) to = s - 1, select = s - 1;
  if (id == IDC_WIZ_MOVE_DOWN && s >= 0 && s < n - 2) to = s + 2, select = s + 1;
  if (id == IDC_WIZ_MOVE_HEAD && s > 0 && s < n - 1) to = 0, select = 0;
  if (id == IDC_WIZ_MOVE_END && s >= 0 && s < n - 2) to = n - 1, select = n - 2;
  if (to < 0) return;
  // The sheet goes first because MoveComponent looks up both components by their index in this
  // box; moving the entry earlier would make the indices point at others.
  sheet->MoveComponent(s, to);
  m_order.MoveItem(s, to);
  m_order.SetCurSel(select);
}

// Check boxes are read one by one with IsDlgButtonChecked instead of through UpdateData, so a
// click on one does not validate or fetch a grid width that is still being typed.
BOOL CAdvancedPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  WKGWizSheet* sheet = SheetOf(this);
  if (!sheet) return CPropertyPage::OnCommand(wParam, lParam);
  if (Clicked(wParam, IDC_WIZ_ADD)) return sheet->AddSelectedComponent(), TRUE;
  if (Clicked(wParam, IDC_WIZ_DELETE)) return sheet->DeleteComponent(), TRUE;
  if (Clicked(wParam, IDC_WIZ_SCROLLVIEW)) {
    m_bScrollView = IsDlgButtonChecked(IDC_WIZ_SCROLLVIEW) ? 1 : 0;
    sheet->UseScrollView(m_bScrollView);
    return TRUE;
  }
  if (Clicked(wParam, IDC_WIZ_SHOW_CONTENT)) return m_bShowContent = IsDlgButtonChecked(id) ? 1 : 0, TRUE;
  if (Clicked(wParam, IDC_WIZ_SNAP)) return m_bSnap = IsDlgButtonChecked(id) ? 1 : 0, TRUE;
  if (Clicked(wParam, IDC_WIZ_SHOW_GRID)) {
    m_bShowGrid = IsDlgButtonChecked(id) ? 1 : 0;
    ShowGridControls();
    sheet->RedrawPreview();
    return TRUE;
  }
  // Typing only marks the page as modified; m_nGridWidth keeps its value until the next
  // UpdateData(TRUE).
  if (id == IDC_WIZ_GRID_WIDTH && HIWORD(wParam) == EN_CHANGE) return SetModified(TRUE), TRUE;
  for (int move : {(int)IDC_WIZ_MOVE_UP, (int)IDC_WIZ_MOVE_DOWN, (int)IDC_WIZ_MOVE_HEAD, (int)IDC_WIZ_MOVE_END})
    if (Clicked(wParam, move)) return OnMove(move), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Takes a move request as a message: wParam is the entry to move and lParam the entry to insert
// before, both as in OnMove. Only the sheet's side is done here; the order box is not touched.
LRESULT CAdvancedPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WIZ_MOVECOMPONENT) {
    if (WKGWizSheet* sheet = SheetOf(this)) sheet->MoveComponent((int)wParam, (int)lParam);
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- the sheet: font page -----------------------------------------------------------------------

namespace {
// Packs the boxes into style bits: bold and underline together give 1 + 4 = 5. The bit order must
// stay the same as in ShowFontBits and in the boxes array of ApplyFontPage.
unsigned FontBits(const CFontStyle& p) {
  return (p.m_bBold ? 1u : 0u) | (p.m_bItalic ? 2u : 0u) | (p.m_bUnderline ? 4u : 0u) | (p.m_bStrikeOut ? 8u : 0u) |
         (p.m_bAutoSize ? 0x10u : 0u);
}

// The reverse of FontBits. Bits above the fifth have no box and are ignored: 0x23 ticks bold and
// italic only.
void ShowFontBits(CFontStyle& p, unsigned bits) {
  p.m_bBold = bits & 1;
  p.m_bItalic = (bits >> 1) & 1;
  p.m_bUnderline = (bits >> 2) & 1;
  p.m_bStrikeOut = (bits >> 3) & 1;
  p.m_bAutoSize = (bits >> 4) & 1;
}

// The page has three alignments, 0 to 2; a value outside them, such as -1 or 3, is shown as 2.
int Alignment(int j) { return j >= 0 && j <= 2 ? j : 2; }

// A scale of every kind (log, index, group and date scales are decimal
// scales too) keeps its labels' font as a decimal scale does.
bool IsScale(int type) {
  switch (type) {
    case WKG_TYPE_DECIMALSCALE:
    case WKG_TYPE_LOGSCALE:
    case WKG_TYPE_INDEXSCALE:
    case WKG_TYPE_GROUPSCALE:
    case WKG_TYPE_DATESCALE: return true;
    default: return false;
  }
}
}  // namespace

// Both the type id and the actual class must fit. LoadFontPage and ApplyFontPage use their casts
// without a null test because this check has passed first.
bool WKGWizSheet::HasPageFont(WKGraphComponent* c) {
  switch (c->GetTypeId()) {
    case WKG_TYPE_DISPLAY:
    case WKG_TYPE_TITLE:
    case WKG_TYPE_LEGEND:
    case WKG_TYPE_LABEL: return dynamic_cast<WKGraphTitle*>(c) != nullptr;
    case WKG_TYPE_TEXTPANEL: return dynamic_cast<WKGTextPanel*>(c) != nullptr;
    default: return IsScale(c->GetTypeId()) && dynamic_cast<WKGraphTitle*>(c) != nullptr;
  }
}

// Fills the page's members only; it neither updates the controls nor records the values with
// KeepShown. The title and body choice is shown or hidden before the font check, so it also
// disappears for a component without a font.
void WKGWizSheet::LoadFontPage(WKGraphComponent* c) {
  CFontStyle& p = m_font;
  const int type = c->GetTypeId();
  if (p.m_hWnd)
    for (int id : {(int)IDC_WIZ_FONT_PART_GROUP, (int)IDC_WIZ_FONT_PART_TITLE, (int)IDC_WIZ_FONT_PART_BODY})
      if (CWnd* w = p.GetDlgItem(id)) w->ShowWindow(type == WKG_TYPE_TEXTPANEL ? SW_SHOW : SW_HIDE);
  if (!HasPageFont(c)) return;
  if (type == WKG_TYPE_TEXTPANEL) {
    auto* panel = static_cast<WKGTextPanel*>(c);
    if (p.m_nPart == 0) {
      if (!panel->GetShowTitle()) return;
      p.m_swatchText.m_crColor = panel->GetTitleColor();
      p.m_nSize = panel->GetTitleSize();
      p.m_strFace = panel->GetTitleFace();
      ShowFontBits(p, panel->GetTitleStyleBits());
      p.m_nAlignment = Alignment(panel->GetTitleJustification());
    } else {
      p.m_swatchText.m_crColor = panel->GetBodyColor();
      p.m_nSize = panel->GetBodySize();
      p.m_strFace = panel->GetBodyFace();
      ShowFontBits(p, panel->GetBodyStyleBits());
      p.m_nAlignment = Alignment(panel->GetBodyJustification());
    }
    // Looks at the five bits the page shows: a style of 0x04 gives 1, while 0x20 alone gives 0.
    panel->SetFontDirty((p.m_nPart == 0 ? panel->GetTitleStyleBits() : panel->GetBodyStyleBits()) & 0x1F ? 1 : 0);
    return;
  }
  auto* title = dynamic_cast<WKGraphTitle*>(c);
  p.m_swatchText.m_crColor = title->GetTextColor();
  ShowFontBits(p, title->m_nFontStyle);
  // The size the font has without automatic size (which "Auto size" then
  // keeps); a label's and a scale's as they draw it, in their unit.
  if (type == WKG_TYPE_LABEL || IsScale(type)) {
    // The cast rests on the type id, since HasPageFont has tested for WKGraphTitle only. A type
    // added to this condition must derive from WKGraphLabel.
    p.m_nSize = static_cast<WKGraphLabel*>(title)->GetLabelFontSize();
  } else {
    p.m_nSize = title->m_nFontSize;
  }
  p.m_strFace = title->GetFaceName();
  p.m_nAlignment = Alignment(title->m_nJustification);
  if (type == WKG_TYPE_TITLE) title->SetFontDirty((title->m_nFontStyle & 0x1F) ? 1 : 0);
}

// Works from the difference to what KeepShown recorded, so a value the page could show only
// approximately, such as an alignment outside 0 to 2, is not written back merely because the page
// was applied.
void WKGWizSheet::ApplyFontPage(WKGraphComponent* c) {
  CFontStyle& p = m_font;
  if (!HasPageFont(c)) return;
  WKGShownValues& shown = p.m_shown;
  const int type = c->GetTypeId();
  // The style bits whose box the user changed; the others, and the bits the
  // page does not show (emboss, engrave, no wrap), are kept.
  int* boxes[] = {&p.m_bBold, &p.m_bItalic, &p.m_bUnderline, &p.m_bStrikeOut, &p.m_bAutoSize};
  unsigned changed = 0;
  // Box i stands for bit i, so the array must keep the order of FontBits.
  for (int i = 0; i < 5; ++i)
    if (shown.Changed(*boxes[i])) changed |= 1u << i;
  const unsigned bits = FontBits(p);
  // Takes the changed bits from the page and the rest from the component. With old = 0x21 and the
  // italic box newly ticked, changed is 2 and bits is 3, which gives 0x21 | 2 = 0x23: bold stays,
  // and so does 0x20, which has no box.
  auto merged = [&](unsigned old) { return (old & ~changed) | (bits & changed); };
  const COLORREF colour = p.m_swatchText.m_crColor;
  if (type == WKG_TYPE_TEXTPANEL) {
    auto* panel = static_cast<WKGTextPanel*>(c);
    if (p.m_nPart == 0) {
      shown.Take(p.m_swatchText.m_crColor, [&] { panel->SetTitleColor(colour); });
      shown.Take(p.m_nSize, [&] { panel->SetTitleSize(p.m_nSize); });
      shown.Take(p.m_strFace, [&] { panel->SetTitleFace(p.m_strFace); });
      if (changed) panel->SetTitleStyleBits(merged(panel->GetTitleStyleBits()));
      shown.Take(p.m_nAlignment, [&] { panel->SetTitleJustification(p.m_nAlignment); });
    } else {
      shown.Take(p.m_swatchText.m_crColor, [&] { panel->SetBodyColor(colour); });
      shown.Take(p.m_nSize, [&] { panel->SetBodySize(p.m_nSize); });
      shown.Take(p.m_strFace, [&] { panel->SetBodyFace(p.m_strFace); });
      if (changed) panel->SetBodyStyleBits(merged(panel->GetBodyStyleBits()));
      shown.Take(p.m_nAlignment, [&] { panel->SetBodyJustification(p.m_nAlignment); });
    }
  } else {
    auto* title = dynamic_cast<WKGraphTitle*>(c);
    const bool label = type == WKG_TYPE_LABEL || IsScale(type);
    shown.Take(p.m_swatchText.m_crColor, [&] { title->SetTextColor(colour); });
    shown.Take(p.m_nSize, [&] {
      if (label) title->SetFontSize((double)p.m_nSize);  // a label's size is a double
      else title->m_nFontSize = p.m_nSize;
    });
    shown.Take(p.m_strFace, [&] { title->SetFaceName(p.m_strFace); });
    if (changed) {
      if (IsScale(type)) {
        static_cast<WKGraphLabel*>(title)->SetFontStyle(merged(title->m_nFontStyle));  // no automatic size
      } else {
        title->m_nFontStyle = merged(title->m_nFontStyle);
      }
    }
    // The alignment of labels and scales is shown but not written from this page.
    if (!label) shown.Take(p.m_nAlignment, [&] { title->m_nJustification = p.m_nAlignment; });
  }
  // The applied boxes become the new basis for comparison; otherwise the next apply would count
  // them as changed again and could overwrite a style set elsewhere in the meantime.
  for (int* box : boxes) shown.Keep(*box);
  m_pWork->InvalidateComponents();
}

// ---- the sheet: the list of components ----------------------------------------------------------

void WKGWizSheet::ShowScope(int show) {
  for (int id : {(int)IDC_WIZ_SCOPE, 21809, 21810, 21811, 21812, (int)IDC_WIZ_MINI, (int)IDC_WIZ_MAXI,
                 (int)IDC_WIZ_MING, (int)IDC_WIZ_MAXG})
    if (CWnd* w = m_main.GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Each entry of the kind box carries the CRuntimeClass of its component as item data, and the
// object is created from that. Without a selection or a confirmed question nothing is created.
void WKGWizSheet::AddSelectedComponent() {
  WKGComboBox& add = m_misc.m_add;
  const int sel = add.m_hWnd ? add.GetCurSel() : -1;
  if (sel < 0) return;
  CString kind;
  add.GetLBText(sel, kind);
  if (WKGMessageBox(53601, MB_YESNO, "\n" + kind) != IDYES) return;
  auto* cls = reinterpret_cast<CRuntimeClass*>(add.GetItemData(sel));
  CObject* object = cls ? cls->CreateObject() : nullptr;
  auto* c = dynamic_cast<WKGraphComponent*>(object);
  // Also reached when there is no class or creation failed; object is then null and deleting it
  // does nothing. An object of another class is freed here, as nobody has taken it over yet.
  if (!c) {
    delete object;
    return;
  }
  AddComponent(kind, c);
  RedrawPreview();
}

// Puts the component into the chart first, then into every list that exists. The lists keep the
// bare pointer as item data, which is why DeleteComponent has to clear those entries before it
// frees the component.
void WKGWizSheet::AddComponent(const char* name, WKGraphComponent* c) {
  c->SetMeasurement(0);
  const int pw = m_rcPreview.right - m_rcPreview.left, ph = m_rcPreview.bottom - m_rcPreview.top;
  // The last two arguments are half the preview's size: a preview of 400 by 300 gives 200 and 150.
  c->SetRect(10, 10, pw / 2, ph / 2);
  m_pWork->AddComponent(c);
  CString full = CString(name) + "_" + NextNameSuffix();
  c->m_style.m_strName = full;
  // Must be read before the loop below adds the entry, after which the box is no longer empty.
  const bool wasEmpty = !m_main.m_component.m_hWnd || m_main.m_component.GetCount() == 0;
  for (WKGComboBox* combo : ComponentCombos())
    if (combo->m_hWnd) combo->AddItem(full, (DWORD_PTR)c);
  // Only the first component is selected by itself; later ones leave the user's selection alone.
  if (wasEmpty) {
    m_nCurrent = 0;
    for (WKGComboBox* combo : ComponentCombos())
      if (combo->m_hWnd) combo->SetCurSel(0);
    OnSelectComponent();
  }
  WKGDragListBox& order = m_misc.m_order;
  if (order.m_hWnd) {
    // Inserts in front of the end entry: with four entries the new one gets index 3 and the end
    // entry moves to 4. The max keeps the index at 0 if the box is empty, since -1 would mean
    // something else to a list box.
    const int at = order.InsertString(std::max(0, order.GetCount() - 1), full);
    if (at >= 0) order.SetItemData(at, (DWORD_PTR)c);
  }
}

// Acts on the entry selected in the order box, which need not be the component the other pages
// show. The order matters: the lists and the loaded pointer let go of the component first, then
// the chart's list, and only then is it freed.
void WKGWizSheet::DeleteComponent() {
  WKGDragListBox& order = m_misc.m_order;
  const int sel = order.m_hWnd ? order.GetCurSel() : -1;
  // The end entry cannot be deleted.
  if (sel < 0 || sel >= order.GetCount() - 1) return;
  auto* c = reinterpret_cast<WKGraphComponent*>(order.GetItemData(sel));
  if (!c) return;
  const int type = c->GetTypeId();
  CString name;
  order.GetText(sel, name);
  const int answer = type == WKG_TYPE_LABEL || type == WKG_TYPE_LABELBLOCK || type == WKG_TYPE_COMPOUNDDISPLAY
                         ? WKGMessageBox(53602, MB_YESNO)
                         : WKGMessageBox(53600, MB_YESNO, "\n" + name);
  if (answer != IDYES) return;
  // Nothing the pages hold goes to the component about to be freed.
  if (m_pLoaded == c) m_pLoaded = nullptr;
  // The preview must not keep tracking the component about to be freed.
  if (m_pView) m_pView->StopTracking();
  for (WKGComboBox* combo : ComponentCombos()) combo->DeleteItemByData((DWORD_PTR)c);
  order.DeleteItemByData((DWORD_PTR)c);
  // One entry left means only the end entry remains, so there is nothing to select and the pages
  // are disabled.
  if (order.GetCount() <= 1) {
    m_nCurrent = -1;
    for (WKGComboBox* combo : ComponentCombos())
      if (combo->m_hWnd) combo->ResetContent();
    for (WKGComponentPage* page : {(WKGComponentPage*)&m_main, (WKGComponentPage*)&m_fill, (WKGComponentPage*)&m_font})
      if (page->m_hWnd) page->EnableControls(0);
  } else {
    m_nCurrent = 0;
    order.SetCurSel(0);
    OnSelectComponent();
  }
  // A CObList does not own its elements: RemoveAt only unlinks the pointer, and the delete below
  // frees the object. Without the unlinking the redraw would reach freed memory.
  CObList* list = m_pWork->GetComponentList();
  if (POSITION pos = list->Find(c)) list->RemoveAt(pos);
  delete c;
  RedrawPreview();
  Invalidate(TRUE);
}

// Moves a component in the chart's list and in the combo boxes to stand before entry to; the order
// box is left to the caller. For A, B, C and the end entry, from = 0 and to = 2 give B, A, C,
// while to = 3 gives B, C, A.
void WKGWizSheet::MoveComponent(int from, int to) {
  WKGDragListBox& order = m_misc.m_order;
  const int n = order.m_hWnd ? order.GetCount() : 0;
  if (from < 0 || from >= n - 1 || to < 0 || to >= n || from == to) return;
  auto* c = reinterpret_cast<CObject*>(order.GetItemData(from));
  CObList* list = m_pWork->GetComponentList();
  POSITION pos = c ? list->Find(c) : nullptr;
  if (!pos) return;
  // The end entry has no component behind it, so it means appending.
  auto* before = to == n - 1 ? nullptr : reinterpret_cast<CObject*>(order.GetItemData(to));
  list->RemoveAt(pos);
  // Looked up by pointer after the removal, so the shift of positions does not matter.
  POSITION at = before ? list->Find(before) : nullptr;
  if (at) list->InsertBefore(at, c);
  else list->AddTail(c);
  for (WKGComboBox* combo : ComponentCombos()) {
    if (!combo->m_hWnd) continue;
    // The selection is remembered by component and not by index, because the move shifts indices.
    // m_nCurrent follows the main page's box, so it still refers to the same component afterwards.
    const DWORD_PTR selected = combo->GetSelectedData();
    combo->MoveItem(from, to);
    if (selected != (DWORD_PTR)-1) {
      const int now = combo->SelectByData(selected);
      if (combo == &m_main.m_component) m_nCurrent = now;
    }
  }
  RedrawPreview();
}

// Renames the component at m_nCurrent in all combo boxes, in the component itself and in the order
// box. The combo boxes are addressed by one index, so they must list the components in the same
// order, as AddComponent and MoveComponent keep them.
void WKGWizSheet::OnRenameComponent(const char* name) {
  WKGComboBox& main = m_main.m_component;
  if (!name || !main.m_hWnd || m_nCurrent < 0 || m_nCurrent >= main.GetCount()) return;
  auto* c = reinterpret_cast<WKGraphComponent*>(main.GetItemData(m_nCurrent));
  // The caret and selection of the edit field stay where the user has them.
  const DWORD editSel = (DWORD)main.SendMessage(CB_GETEDITSEL);
  // A name listed already, or one the next drawing deletes its bearer by,
  // renames nothing.
  if (main.FindStringExact(-1, name) >= 0 || WKGraph::IsReservedName(name)) return;
  for (WKGComboBox* combo : ComponentCombos()) {
    if (!combo->m_hWnd) continue;
    combo->RenameItem(m_nCurrent, name);
    combo->SetCurSel(m_nCurrent);
  }
  if (c) c->m_style.m_strName = name;
  // The pages go on showing the component as they are, with what the user
  // typed on them and has not applied yet: only its name changed.
  main.SendMessage(CB_SETEDITSEL, 0, (LPARAM)editSel);
  WKGDragListBox& order = m_misc.m_order;
  // The entry is found by its component pointer; the loop stops short of the end entry.
  for (int i = 0; order.m_hWnd && i < order.GetCount() - 1; ++i)
    if (order.GetItemData(i) == (DWORD_PTR)c) {
      order.RenameItem(i, name);
      break;
    }
}

// With a nonzero flag the drawing area is m_nWidth by m_nHeight and the view can scroll over it;
// with 0 it is just as large as the preview. The view's scroll size and the chart's fixed
// rectangle get the same numbers and must stay equal, or part of the chart could not be scrolled
// to.
void WKGWizSheet::UseScrollView(int flag) {
  if (!m_pView || !m_pWork) return;
  const int pw = m_rcPreview.right - m_rcPreview.left, ph = m_rcPreview.bottom - m_rcPreview.top;
  const int w = flag ? m_nWidth : pw, h = flag ? m_nHeight : ph;
  if (m_pView->m_hWnd) m_pView->SetScrollSizes(MM_TEXT, CSize(w, h));
  m_pWork->m_rcFixed = RECT{0, 0, w, h};
  m_pWork->m_bFixedRect = 1;
  m_pView->StopTracking();
  RedrawPreview();
}

// ---- the sheet: tool tips and closing -----------------------------------------------------------

void WKGWizSheet::SetupToolTips() {
  if (!m_toolTip.m_hWnd) return;
  struct Tip {
    UINT text;
    int control;
  };
  // Pairs of string id and control id, kept per page because a control is looked up in its own
  // page's dialog.
  static const Tip kMain[] = {
      {53624, 21722}, {53625, 21727}, {53626, 21728}, {53627, 21723}, {53629, 21724}, {53628, 21726}, {53630, 21725},
      {53631, 21796}, {53632, 21793}, {53633, 21794}, {53634, 21795}, {53635, 21720}, {53636, 21721}, {53637, 21750},
      {53638, 21797}, {53639, 21732}, {53640, 21734}, {53641, 21799}, {53642, 21800}, {53668, 21841}, {53669, 21842},
      {53670, 21843}, {53643, 21769}, {53644, 21770}, {53645, 21771}, {53646, 21772}, {53647, 21773}, {53648, 21774},
      {53649, 21790}, {53650, 21792}, {53651, 21801}, {53652, 21813}, {53653, 21803}, {53654, 21738},
  };
  static const Tip kMisc[] = {
      {53655, 21787}, {53656, 21788}, {53657, 21814}, {53658, 21798}, {53659, 21786}, {53660, 21819}, {53661, 21822},
      {53662, 21821}, {53663, 21817}, {53664, 21815}, {53665, 21816}, {53666, 21818}, {53667, 21791},
  };
  // The texts live as long as the sheet: the control keeps their pointers.
  auto add = [&](CPropertyPage& page, const Tip& t) {
    CWnd* w = page.m_hWnd ? page.GetDlgItem(t.control) : nullptr;
    if (!w) return;  // a control of a form this page does not carry
    // The text is stored first and the stored copy is handed over, because a temporary string
    // would be gone after the statement.
    m_tipTexts.push_back(WKGLoadString(t.text));
    m_toolTip.AddTool(w, m_tipTexts.back());
  };
  // The component box exists on all three pages under the same id, so it gets its tip here and not
  // from the tables.
  for (WKGComponentPage* page : {(WKGComponentPage*)&m_main, (WKGComponentPage*)&m_fill, (WKGComponentPage*)&m_font})
    add(*page, Tip{53623, IDC_WIZ_COMPONENT});
  for (const Tip& t : kMain) add(m_main, t);
  for (const Tip& t : kMisc) add(m_misc, t);
}
