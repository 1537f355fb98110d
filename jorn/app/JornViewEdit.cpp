// Editing with the mouse and the keyboard: a click picks a reference, a
// channel, an OUT or a BNC, and a click on a second item applies the pick to
// it; right clicks clear things and open the channel menu; Esc ends a pick.
#include "JornView.h"

#include "resource.h"

#include <platform/menu.h>
#include <platform/messages.h>

#include <cstdio>

using namespace quilex::jorn;

namespace {
// The kinds are 1 reference, 2 channel, 3 OUT and 4 BNC. pickMode uses the same numbers, with -1
// for no pick.
bool IsItem(const HitInfo& h) { return h.kind >= 1 && h.kind <= 4; }
}  // namespace

// The picked reference is range-checked because it indexes the cursor array; for a channel a
// positive spike number tells a spike channel from an FP channel.
HCURSOR CJornView::PickCursor() const {
  switch (m_model.pickMode) {
    case 1:
      return m_model.picked.item >= 0 && m_model.picked.item < kReferences ? m_hRefCursor[m_model.picked.item]
                                                                           : m_hArrow;
    case 2: return m_model.picked.spike > 0 ? m_hSpikeCursor : m_hFpCursor;
    case 3: return m_hOutCursor;
    case 4: return m_hBncCursor;
    default: return m_hArrow;
  }
}

// Both fields are set before the cursor, since PickCursor reads them. An earlier pick is simply
// replaced.
void CJornView::Pick(int mode, const HitInfo& hit) {
  m_model.pickMode = mode;
  m_model.picked = hit;
  ::SetCursor(PickCursor());
}

void CJornView::EndPick() {
  m_model.pickMode = -1;
  m_model.picked = HitInfo{};
  ::SetCursor(m_hArrow);
  Invalidate(FALSE);
}

// This also drops a left press that is still held, so that its release does nothing.
void CJornView::EndRightSelection() {
  m_rightSel = HitInfo{};
  m_bRightSelValid = false;
  m_press = HitInfo{};
  m_bPressValid = false;
}

// ---- left button ------------------------------------------------------------------------

void CJornView::OnLButtonDown(UINT, POINT point) {
  if (!m_bStarted) return;
  if (CWnd::GetFocus() != this) SetFocus();  // Esc comes here
  m_bLeftDown = true;
  // The press just records what is under the mouse; the click takes effect in OnLButtonUp.
  m_press = HitTest(m_layout, m_model, point);
  m_bPressValid = IsItem(m_press);
}

void CJornView::OnLButtonUp(UINT, POINT point) {
  m_bLeftDown = false;
  if (!m_bStarted || !m_bPressValid) return;
  const HitInfo hit = HitTest(m_layout, m_model, point);
  const bool same = hit.kind == m_press.kind && hit.item == m_press.item;
  // The press is used up before anything else happens, so no path out of here leaves it behind for
  // a later release.
  m_press = HitInfo{};
  m_bPressValid = false;
  if (!same) return;
  switch (hit.kind) {
    case 1: ClickReference(hit); break;
    case 2: ClickChannel(hit); break;
    case 3: ClickOut(hit); break;
    case 4: ClickBnc(hit); break;
  }
  Invalidate(FALSE);
}

// What a click on a reference does depends on the pick: a channel becomes its source, another
// reference can take over its channels, and with no pick the reference itself is picked. With an
// OUT or a BNC picked the click does nothing and the pick stays.
void CJornView::ClickReference(const HitInfo& hit) {
  const int b = hit.box, r = hit.item;
  const int mode = m_model.pickMode;
  if (mode == 2) {
    // A channel dropped on the reference becomes its source.
    if (m_model.picked.box != b) return;
    const ChannelRecord& ch = m_model.channel(b, m_model.picked.item);
    // A channel that is already a source or already has a reference is turned down without a
    // message; the pick stays, so another channel or reference can be tried.
    if (ch.isSource || ch.reference >= 0) return;
    if (m_model.SetReferenceSource(b, m_model.picked.item, r)) EndPick();
    return;
  }
  if (mode != -1 && mode != 1) return;
  const ReferenceSlot& target = m_model.reference(b, r);
  // Merging is for a target that has a source. Type 1 is a spike reference and type 2 an FP
  // reference, and the two can't be mixed. After a refusal, a No or a failed merge control falls
  // through to the end, where the clicked reference becomes the new pick.
  if (mode == 1 && target.source >= 0) {
    const int p = m_model.picked.item;
    const ReferenceSlot& picked = m_model.reference(m_model.picked.box, p);
    if (picked.type == 1 && target.type == 2) {
      ShowMessage("Can't assign a spike ref to an fp ref!");
    } else if (picked.type == 2 && target.type == 1) {
      ShowMessage("Can't assign an fp ref to a spike ref!");
    } else if (m_model.picked.box == b && p != r && picked.source >= 0) {
      char text[128];
      // The channels move from the clicked reference to the picked one: with r = 1 and p = 4 the
      // question is about going from REF2 to REF5.
      snprintf(text, sizeof text, "Do you really want to reference all SP channels that are on REF%d to REF%d instead?",
               r + 1, p + 1);
      if (AskYesNo(text) && m_model.MergeReference(b, r, p)) {
        EndPick();
        return;
      }
    }
  }
  Pick(1, hit);
}

void CJornView::ClickChannel(const HitInfo& hit) {
  const int b = hit.box, c = hit.item;
  // The clicked channel becomes the current one; the server hears of a spike
  // channel and the monitor follows it.
  m_model.SelectCurrentChannel(b, c);
  const int mode = m_model.pickMode;
  const HitInfo picked = m_model.picked;
  if (mode == 1) {
    // The pick is kept, so one reference can be given to several channels with a click on each. A
    // channel of another box is left as it is, though the click has made it current.
    if (picked.box == b) m_model.ApplyReferenceToChannel(b, picked.item, c);
    return;
  }
  if (mode == 4) {
    // The pick ends only when the connection was made; otherwise it stays for a click on another
    // channel.
    if (m_model.ConnectBnc(picked.bank, picked.board, picked.item, b, c)) {
      EndPick();
      EndRightSelection();
    }
    return;
  }
  if (mode == 3) {
    if (m_model.ConnectOut(picked.bank, picked.board, picked.item, b, c)) {
      EndPick();
      EndRightSelection();
    }
    return;
  }
  // The pick is taken from the model's current channel, just selected above, because ClickOut and
  // ClickBnc later need its spike number. With a channel already picked, the new one replaces it.
  Pick(2, m_model.current);
}

void CJornView::ClickOut(const HitInfo& hit) {
  const int mode = m_model.pickMode;
  const int free = m_model.boards.outTable[hit.bank][hit.board][hit.item] < 0;
  // When the picked channel already has an OUT this branch is skipped, and the condition at the
  // end does not accept mode 2 either, so the click changes nothing.
  if (mode == 2 && m_model.channel(m_model.picked.box, m_model.picked.item).outIndex < 0) {
    const HitInfo ch = m_model.picked;
    // The FP test comes first, so BankOf is asked about positive spike numbers only.
    if (ch.spike <= 0) {
      ShowMessage("Can't assign an FP channel to an OUT or BNC!");
    } else if (JornModel::BankOf(ch.spike) != hit.bank) {
      ShowMessage("OUTs can only be assigned to SIG channels within the same 64 channel bank!");
    } else if (m_model.ConnectOut(hit.bank, hit.board, hit.item, ch.box, ch.item)) {
      EndPick();
    }
    return;
  }
  // With no pick a free OUT is needed to start one. A picked reference or BNC gives way to the
  // clicked OUT, whether that is free or not.
  if ((mode == -1 && free) || mode == 1 || mode == 4) {
    HitInfo out = hit;
    out.box = -1;
    Pick(3, out);
  }
}

void CJornView::ClickBnc(const HitInfo& hit) {
  const int mode = m_model.pickMode;
  const int free = m_model.boards.bncTable[hit.bank][hit.board][hit.item] < 0;
  if (mode == 2 && m_model.channel(m_model.picked.box, m_model.picked.item).bncIndex < 0) {
    // A reserved BNC is passed over silently, before the checks that show messages, and the
    // channel stays picked.
    if (m_model.IsReservedBnc(hit.bank, hit.board, hit.item)) return;
    const HitInfo ch = m_model.picked;
    if (ch.spike <= 0) {
      ShowMessage("Can't assign an FP channel to an OUT or BNC!");
    } else if (JornModel::BankOf(ch.spike) != hit.bank) {
      ShowMessage("BNCs can only be assigned to SIG channels within the same 64 channel bank!");
    } else if (m_model.ConnectBnc(hit.bank, hit.board, hit.item, ch.box, ch.item)) {
      EndPick();
    }
    return;
  }
  // This mirrors ClickOut: a free BNC starts a pick, and a picked reference or OUT gives way to
  // the clicked BNC.
  if ((mode == -1 && free) || mode == 1 || mode == 3) {
    HitInfo bnc = hit;
    bnc.box = -1;
    Pick(4, bnc);
  }
}

// ---- right button -----------------------------------------------------------------------

void CJornView::OnRButtonDown(UINT, POINT point) {
  if (!m_bStarted) return;
  if (CWnd::GetFocus() != this) SetFocus();
  m_bRightDown = true;
  const HitInfo hit = HitTest(m_layout, m_model, point);
  if (!IsItem(hit)) return;
  m_rightSel = hit;
  m_bRightSelValid = true;
  if (hit.kind != 2) return;
  const ChannelRecord& ch = m_model.channel(hit.box, hit.item);
  // A BNC connection counts unless it is index 0 on board 0. A channel with that connection alone,
  // and with no reference and no OUT, gets no menu.
  const bool otherBnc = ch.bncIndex >= 0 && !(ch.bncIndex == 0 && ch.bncBoard == 0);
  if (ch.reference < 0 && ch.outIndex < 0 && !otherBnc) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXTMENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  POINT screen = point;
  ClientToScreen(&screen);
  // The menu handlers below read m_rightSel, so the selection has to stay set here; they clear it
  // themselves once they are done.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  Invalidate(FALSE);
}

void CJornView::OnRButtonUp(UINT, POINT point) {
  m_bRightDown = false;
  if (!m_bStarted) return;
  // A right click that began on no item ends the pick.
  if (!m_bRightSelValid) {
    EndPick();
    return;
  }
  const HitInfo hit = HitTest(m_layout, m_model, point);
  if (hit.kind == m_rightSel.kind && hit.item == m_rightSel.item) RightRelease(m_rightSel);
  EndRightSelection();
}

void CJornView::RightRelease(const HitInfo& hit) {
  const int mode = m_model.pickMode;
  // While something is picked, a right click just drops the pick; clearing an item takes another
  // one.
  if (mode != -1) {
    m_model.pickMode = -1;
    m_model.picked = HitInfo{};
    ::SetCursor(m_hArrow);
    if (mode != 2) Invalidate(FALSE);
    return;
  }
  switch (hit.kind) {
    case 1:
      if (m_model.reference(hit.box, hit.item).source >= 0) {
        char text[96];
        snprintf(text, sizeof text, "Do you really want to clear everything for REF%d?", hit.item + 1);
        if (AskYesNo(text)) m_model.ClearReference(hit.box, hit.item);
      }
      break;
    case 2:
      // Nothing is disconnected here for a channel; that is done through the channel menu.
      if (m_model.channel(hit.box, hit.item).reference < 0) {
        ::SetCursor(m_hArrow);
      }
      break;
    case 3: m_model.DisconnectOut(hit.bank, hit.board, hit.item); break;
    case 4: m_model.DisconnectBnc(hit.bank, hit.board, hit.item); break;
  }
  Invalidate(FALSE);
}

// ---- the channel menu ---------------------------------------------------------------------

void CJornView::OnDisconnectRef() {
  if (!m_bRightSelValid || m_rightSel.kind != 2) return;
  const int b = m_rightSel.box, c = m_rightSel.item;
  // The whole trode is freed, not just the clicked channel. If the trode starts at 4 and the
  // trodality is 4, the loop covers 4 to 7, or stops earlier at the end of the box. Source
  // channels are left out.
  const int first = m_model.TrodeStart(c), chans = m_model.config.wqa[size_t(b)].NumChans;
  for (int k = first; k < first + m_model.settings.trodality && k < chans; ++k)
    if (!m_model.channel(b, k).isSource) m_model.UnreferenceChannel(b, k);
  EndRightSelection();
  SetModified(true);
  Invalidate(FALSE);
}

void CJornView::OnDisconnectBnc() {
  if (!m_bRightSelValid || m_rightSel.kind != 2) return;
  // The selection is cleared only after this call has used it.
  m_model.DisconnectChannelBnc(m_rightSel.box, m_rightSel.item);
  EndRightSelection();
  SetModified(true);
  Invalidate(FALSE);
}

void CJornView::OnDisconnectOut() {
  if (!m_bRightSelValid || m_rightSel.kind != 2) return;
  m_model.DisconnectChannelOut(m_rightSel.box, m_rightSel.item);
  EndRightSelection();
  SetModified(true);
  Invalidate(FALSE);
}

// Unlike OnDisconnectRef this touches the one clicked channel, not its trode. Outputs are dropped
// for spike channels only, as FP channels can't be given an OUT or a BNC.
void CJornView::OnDisconnectChannelAll() {
  if (!m_bRightSelValid || m_rightSel.kind != 2) return;
  const int b = m_rightSel.box, c = m_rightSel.item;
  if (m_model.channel(b, c).isSpike) {
    m_model.DisconnectChannelOut(b, c);
    m_model.DisconnectChannelBnc(b, c);
  }
  m_model.UnreferenceChannel(b, c);
  EndRightSelection();
  SetModified(true);
  Invalidate(FALSE);
}

// ---- keys and cursor ----------------------------------------------------------------------

void CJornView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE) {
    EndPick();
    return;
  }
  CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CJornView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The cursor is set again on each such message, as the default handling would replace the pick's
  // cursor. TRUE ends the handling. Outside the client area the borders keep their usual cursors.
  if (m_model.pickMode != -1 && nHitTest == HTCLIENT) {
    ::SetCursor(PickCursor());
    return TRUE;
  }
  return CView::OnSetCursor(pWnd, nHitTest, message);
}
