// TCustomListBox, TCustomComboBox and TScrollBar.
#include <algorithm>

#include "ControlsInternal.h"
#include "StdCtrls.h"

// Paints a list box, a combo box and a scroll bar by hand on a canvas instead of leaving the
// drawing to the system controls. Dispatch turns mouse, key and focus messages into changes of
// index, text or position, the setters invalidate, and PaintWindow redraws from the stored state.
// The item lists report changes through OnChange, so the stored indexes are adjusted whenever
// items come or go. The combo box shares its items and canvas with TVyxComboList, which is a popup
// holding the mouse capture in the drop-down styles and a child window in the simple style. One
// scroll bar geometry serves both TScrollBar and that list.
VYX_IMPLEMENT_CLASS(TCustomListBox)
VYX_IMPLEMENT_CLASS(TListBox)
VYX_IMPLEMENT_CLASS(TCustomComboBox)
VYX_IMPLEMENT_CLASS(TComboBox)
VYX_IMPLEMENT_CLASS(TScrollBar)
VYX_IMPLEMENT_CLASS(TVyxComboList)

VYX_BEGIN_PUBLISHED(TCustomListBox)
  VYX_PROP(ItemHeight, GetItemHeight, SetItemHeight),
  VYX_PROP(Items, GetItems, SetItems),
  VYX_PROP(MultiSelect, GetMultiSelect, SetMultiSelect).Default(false),
  VYX_PROP(Sorted, GetSorted, SetSorted).Default(false),
  VYX_PROP(Style, GetStyle, SetStyle).Default(lbStandard),
  VYX_PROP(OnDrawItem, OnDrawItem, OnDrawItem),
  VYX_PROP(OnMeasureItem, OnMeasureItem, OnMeasureItem),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCustomComboBox)
  VYX_PROP(DropDownCount, GetDropDownCount, SetDropDownCount).Default(8),
  VYX_PROP(Items, GetItems, SetItems),
  VYX_PROP(Sorted, GetSorted, SetSorted).Default(false),
  VYX_PROP(Style, GetStyle, SetStyle).Default(csDropDown),
  VYX_PROP(Text, GetTextProp, SetTextProp),
  VYX_PROP(OnChange, OnChange, OnChange),
  VYX_PROP(OnSelect, OnSelect, OnSelect),
  VYX_PROP(OnDropDown, OnDropDown, OnDropDown),
  VYX_PROP(OnCloseUp, OnCloseUp, OnCloseUp),
  VYX_PROP(OnDrawItem, OnDrawItem, OnDrawItem),
  VYX_PROP(OnMeasureItem, OnMeasureItem, OnMeasureItem),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TScrollBar)
  VYX_PROP(Kind, GetKind, SetKind).Default(sbHorizontal),
  VYX_PROP(LargeChange, GetLargeChange, SetLargeChange).Default(1),
  VYX_PROP(Max, GetMax, SetMax).Default(100),
  VYX_PROP(Min, GetMin, SetMin).Default(0),
  VYX_PROP(PageSize, GetPageSize, SetPageSize).Default(0),
  VYX_PROP(Position, GetPosition, SetPosition).Default(0),
  VYX_PROP(SmallChange, GetSmallChange, SetSmallChange).Default(1),
  VYX_PROP(OnChange, OnChange, OnChange),
  VYX_PROP(OnScroll, OnScroll, OnScroll),
VYX_END_PUBLISHED

namespace {

using vyx_controls::NewControlCanvas;
using vyx_controls::PaintOnCanvas;



// Draws two one-pixel bevels and fills what remains. The rectangle returned lies two pixels inside
// R on each side, and the list box's row arithmetic counts on exactly that: the 2 in ItemRect and
// the 4 in VisibleRows.
TRect SunkenFrame(TCanvas* C, const TRect& R, TColor Fill) {
  TRect r = R;
  Frame3D(C, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(C, r, cl3DDkShadow, cl3DLight, 1);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Fill);
  C->FillRect(r);
  return r;
}

// A small black triangle pointing Dir (0 left, 1 up, 2 right, 3 down) centred in R.
void DrawArrow(TCanvas* C, const TRect& R, int Dir, bool Enabled) {
  TColor col = Enabled ? clBtnText : clBtnShadow;
  TPoint c = CenterPoint(R);
  // Left and up arrows run from offset +1 down to -2, right and down arrows from -2 up to +1, so
  // the four rows straddle the centre the same way in either direction.
  for (int i = 0; i < 4; ++i) {
    int half = 3 - i;
    for (int j = -half; j <= half; ++j) {
      int x, y;
      switch (Dir) {
        // Row i has 7 - 2i pixels: the widest row is the arrow's base, the single pixel its tip.
        case 0: x = c.X + 1 - i; y = c.Y + j; break;
        case 1: x = c.X + j; y = c.Y + 1 - i; break;
        case 2: x = c.X - 2 + i; y = c.Y + j; break;
        default: x = c.X + j; y = c.Y - 2 + i; break;
      }
      C->SetPixels(x, y, col);
    }
  }
}

}  // namespace

// ---- TCustomListBox ----

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
  FTabStop = true;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FCanvas = NewControlCanvas(this);
  auto* items = new TStringList;
  // Editing Items directly never passes through the control's own methods. This handler is what
  // keeps FSelected, FItemIndex and FTopIndex valid for the new count.
  items->OnChange = TNotifyEvent::Bind<&TCustomListBox::ItemsChanged>(this);
  FItems = items;
  DoSetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
  Destroying();
  // The handler is taken off first, so that nothing the list does while it is deleted can call
  // ItemsChanged on a control that is being torn down.
  static_cast<TStringList*>(FItems)->OnChange = TNotifyEvent();
  delete FItems;
  delete FCanvas;
  FCanvas = nullptr;
}

// Keeps one selection flag for each item, with added entries unselected, and pulls indexes past
// the end back to the last item. With FItemIndex 4 and the count falling from 5 to 4, the index
// becomes 3; when the list is emptied it becomes -1 and FTopIndex 0.
void TCustomListBox::ItemsChanged(TObject*) {
  Integer n = FItems->GetCount();
  FSelected.resize(size_t(n), false);
  if (FItemIndex >= n) FItemIndex = n - 1;
  if (FTopIndex >= n) FTopIndex = std::max(0, n - 1);
  Invalidate();
}

// A height set by the caller counts only in the styles other than lbStandard; otherwise the row is
// as tall as text in the current font. FreeHandle then lets go of the device context that the
// measuring used.
Integer TCustomListBox::GetItemHeight() {
  if (FItemHeight > 0 && FStyle != lbStandard) return FItemHeight;
  FCanvas->SetFont(GetFont());
  Integer h = FCanvas->TextHeight("Wg");
  static_cast<TControlCanvas*>(FCanvas)->FreeHandle();
  return h;
}

// Zero and negative heights are ignored without an error. The value is stored in the standard
// style too, but GetItemHeight does not use it until the style changes.
void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value <= 0) return;
  FItemHeight = Value;
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  FStyle = Value;
  Invalidate();
}

// The flags are cleared in both directions while FItemIndex stays. After a switch to multiple
// selection nothing is selected; after a switch back, GetSelected goes by FItemIndex again.
void TCustomListBox::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  std::fill(FSelected.begin(), FSelected.end(), false);
  Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
  FSorted = Value;
  if (auto* l = dynamic_cast<TStringList*>(FItems)) l->SetSorted(Value);
}

// Counts whole rows only, inside the two-pixel frame: a height of 97 with 13-pixel rows gives 93 /
// 13 = 7. The result is at least 1, so paging moves even in a box too low for a single row.
Integer TCustomListBox::VisibleRows() {
  Integer h = GetItemHeight();
  return std::max<Integer>(1, (FHeight - 4) / std::max<Integer>(1, h));
}

// Moves FTopIndex by the least that brings Index into view. With 7 rows and top 0, index 9 gives
// top 3, so rows 3 to 9 show. It does not repaint; the caller has to invalidate.
void TCustomListBox::ScrollIntoView(Integer Index) {
  if (Index < 0) return;
  if (Index < FTopIndex) FTopIndex = Index;
  Integer rows = VisibleRows();
  if (Index >= FTopIndex + rows) FTopIndex = Index - rows + 1;
}

// An index out of range means no item, not an error. In multiple selection only FItemIndex moves
// and the flags are left alone, so callers that want the item selected must set FSelected
// themselves. Click is not called here either; the mouse and key handling does that.
void TCustomListBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= GetCount()) Value = -1;
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (Value >= 0) FSelected[size_t(Value)] = true;
  }
  FItemIndex = Value;
  ScrollIntoView(Value);
  Invalidate();
}

void TCustomListBox::SetTopIndex(Integer Value) {
  FTopIndex = std::clamp<Integer>(Value, 0, std::max(0, GetCount() - 1));
  Invalidate();
}

// FSelected is the authority in multiple selection, FItemIndex in single selection. Unlike
// SetItemIndex, an index out of range throws.
bool TCustomListBox::GetSelected(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FMultiSelect ? bool(FSelected[size_t(Index)]) : Index == FItemIndex;
}

// In single selection, clearing an item has an effect only if it is the current one; clearing
// another leaves the selection as it is.
void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (%d)", {Index});
  if (FMultiSelect) {
    FSelected[size_t(Index)] = Value;
  } else if (Value) {
    SetItemIndex(Index);
  } else if (FItemIndex == Index) {
    SetItemIndex(-1);
  }
  Invalidate();
}

Integer TCustomListBox::GetSelCount() const {
  if (!FMultiSelect) return FItemIndex >= 0 ? 1 : 0;
  return Integer(std::count(FSelected.begin(), FSelected.end(), true));
}

// Works for rows scrolled out of view too, where the rectangle simply falls outside the box. With
// top 3 and 13-pixel rows, item 5 starts at 2 + 2 * 13 = 28.
TRect TCustomListBox::ItemRect(Integer Index) {
  Integer h = GetItemHeight();
  Integer y = 2 + (Index - FTopIndex) * h;
  return TRect(2, y, FWidth - 2, y + h);
}

// With Existing true, a point on no item gives -1. With it false, the row is clamped to the
// nearest valid index, which is 0 for an empty list.
Integer TCustomListBox::ItemAtPos(const TPoint& P, bool Existing) {
  Integer h = std::max<Integer>(1, GetItemHeight());
  Integer i = FTopIndex + (P.Y - 2) / h;
  // Integer division rounds toward zero, so a point on or a little above the top frame would
  // otherwise count as the first visible row: (0 - 2) / 13 is 0, not -1.
  if (P.Y < 2) i = FTopIndex - 1;
  if (i >= 0 && i < GetCount() && PtInRect(TRect(0, 0, FWidth, FHeight), P)) return i;
  if (Existing) return -1;
  return std::clamp<Integer>(i, 0, std::max(0, GetCount() - 1));
}

// Expects PaintWindow to have set the font and brush for the row's state. A handler takes over
// only in a style other than lbStandard; without one the default drawing is used in those styles
// as well.
void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FStyle != lbStandard && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  String s = FItems->Get(Index);
  // The background is already filled, so the text is drawn with a clear brush, and the solid style
  // is put back for whatever fills next.
  FCanvas->GetBrush()->SetStyle(bsClear);
  FCanvas->TextOut(Rect.Left + 2, Rect.Top, s);
  FCanvas->GetBrush()->SetStyle(bsSolid);
}

void TCustomListBox::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TRect inner = SunkenFrame(FCanvas, GetClientRect(), FEnabled ? FColor : clBtnFace);
    HDC dc = FCanvas->GetHandle();
    int saved = SaveDC(dc);
    // The last row may be only partly visible. The clip keeps it, and anything an owner-draw
    // handler paints, off the frame; RestoreDC removes the clip afterwards.
    IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    bool focused = Focused();
    for (Integer i = FTopIndex; i < GetCount(); ++i) {
      TRect r = ItemRect(i);
      if (r.Top >= inner.Bottom) break;
      TOwnerDrawState state;
      if (GetSelected(i)) state += odSelected;
      if (focused && i == FItemIndex) state += odFocused;
      if (!FEnabled) state += odDisabled;
      // The font is assigned afresh for each row, because a selected or disabled row changes its
      // colour and the next row would inherit that.
      FCanvas->SetFont(GetFont());
      FCanvas->GetBrush()->SetStyle(bsSolid);
      if (state.Contains(odSelected)) {
        FCanvas->GetBrush()->SetColor(clHighlight);
        FCanvas->GetFont()->SetColor(clHighlightText);
      } else {
        FCanvas->GetBrush()->SetColor(FColor);
        if (!FEnabled) FCanvas->GetFont()->SetColor(clGrayText);
      }
      DrawItem(i, r, state);
      if (state.Contains(odFocused)) FCanvas->DrawFocusRect(r);
    }
    RestoreDC(dc, saved);
  });
}

// Left and right are claimed along with up and down because Dispatch treats them as the same
// moves.
bool TCustomListBox::WantsKey(Word Key) {
  return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: {
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      auto& m = MessageAs<TWMMouse>(Message);
      Integer i = ItemAtPos(TPoint{m.XPos(), m.YPos()}, true);
      if (i >= 0) {
        // Ctrl with a press toggles one item and keeps the others. A plain press in multiple
        // selection reduces the selection to the item hit, setting its flag here because
        // SetItemIndex leaves the flags alone in that mode.
        if (FMultiSelect && (m.Keys() & MK_CONTROL)) {
          FSelected[size_t(i)] = !FSelected[size_t(i)];
          FItemIndex = i;
          Invalidate();
        } else {
          if (FMultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
          if (FMultiSelect) FSelected[size_t(i)] = true;
          SetItemIndex(i);
        }
      }
      // The list box clicks when the selection is made, not on release.
      FControlStyle -= csClickEvents;
      inherited::Dispatch(Message);
      FControlStyle += csClickEvents;
      if (i >= 0) Click();
      return;
    }
    case WM_LBUTTONUP:
      // The press has already raised the click, so the flag is off during the release as well;
      // otherwise the inherited handling could click a second time.
      FControlStyle -= csClickEvents;
      inherited::Dispatch(Message);
      FControlStyle += csClickEvents;
      return;
    case WM_KEYDOWN: {
      auto& k = MessageAs<TWMKey>(Message);
      // The key event handler comes first, and a key it consumes moves nothing.
      if (DoKeyDown(k)) return;
      Integer i = FItemIndex, n = GetCount(), rows = VisibleRows();
      switch (k.CharCode()) {
        case VK_UP: case VK_LEFT: i = std::max<Integer>(0, i - 1); break;
        case VK_DOWN: case VK_RIGHT: i = std::min<Integer>(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        case VK_PRIOR: i = std::max<Integer>(0, i - rows); break;
        case VK_NEXT: i = std::min<Integer>(n - 1, i + rows); break;
        default: inherited::Dispatch(Message); return;
      }
      // The count is tested because in an empty list the moves give -1 or 0, neither of them an
      // item. At either end the index does not change, so no click is raised. From no selection,
      // both Up and Down go to item 0.
      if (n > 0 && i != FItemIndex) {
        if (FMultiSelect) {
          std::fill(FSelected.begin(), FSelected.end(), false);
          FSelected[size_t(i)] = true;
        }
        SetItemIndex(i);
        Click();
      }
      return;
    }
    // The focus rectangle depends on Focused(), so gaining or losing the focus needs a repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
  }
  inherited::Dispatch(Message);
}

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  // No csCaptureMouse: while the list is open, the list holds the mouse.
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csClickEvents};
  FTabStop = true;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FCanvas = NewControlCanvas(this);
  auto* items = new TStringList;
  items->OnChange = TNotifyEvent::Bind<&TCustomComboBox::ItemsChanged>(this);
  FItems = items;
  DoSetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() {
  Destroying();
  static_cast<TStringList*>(FItems)->OnChange = TNotifyEvent();
  delete FItems;
  delete FCanvas;
  FCanvas = nullptr;
}

// When the current index falls past the end the choice is dropped and the text with it, whereas
// the list box moves to its last item.
void TCustomComboBox::ItemsChanged(TObject*) {
  if (FItemIndex >= FItems->GetCount()) SetItemIndex(-1);
  Invalidate();
}

Integer TCustomComboBox::GetItemHeight() {
  FCanvas->SetFont(GetFont());
  Integer h = FCanvas->TextHeight("Wg");
  static_cast<TControlCanvas*>(FCanvas)->FreeHandle();
  return h;
}

// The text follows the index: a valid index copies the item's text and -1 empties it, in the
// editable styles too. Code that must keep typed text matching no item therefore assigns
// FItemIndex directly, as SetTextProp and the WM_CHAR handling do.
void TCustomComboBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
  FItemIndex = Value;
  String t = Value >= 0 ? FItems->Get(Value) : String();
  if (t != FText) {
    FText = t;
    if (HandleAllocated()) SetWindowText(Handle(), t.c_str());
  }
  if (FStyle == csSimple && FList) FList->SetHotIndex(FItemIndex);
  Invalidate();
}

// A drop-down list can show only text that is among its items, so an unknown value clears the
// choice. The other styles accept any text, with FItemIndex at -1 when nothing matches.
void TCustomComboBox::SetTextProp(const String& Value) {
  Integer i = FItems->IndexOf(Value);
  if (FStyle == csDropDownList) {
    SetItemIndex(i);
    return;
  }
  FItemIndex = i;
  SetText(Value);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  // An open list is closed while the old style still applies, since SetDroppedDown refuses to act
  // once the style is csSimple.
  if (FDroppedDown) CloseUp(false);
  FStyle = Value;
  // Text typed in an editable style matches no item here, and a drop-down list cannot show such
  // text, so it is dropped.
  if (Value == csDropDownList && FItemIndex < 0) FText.clear();
  // A simple combo box shows its list always, as a child under its edit.
  if (Value == csSimple) {
    if (!FList) FList = new TVyxComboList(this);
    FList->SetParent(this);
    FList->SetVisible(true);
    PlaceSimpleList();
  } else if (FList && FList->GetParent()) {
    // The list must lose its parent before it can drop down again: CreateParams makes a popup
    // window only when there is no parent.
    FList->SetVisible(false);
    FList->SetParent(nullptr);
  }
  Invalidate();
}

// Only the simple style splits its height between edit and list. With 13-pixel text and a height
// of 150, the edit takes 19 and PlaceSimpleList gives the other 131 to the list.
Integer TCustomComboBox::EditHeight() {
  return FStyle == csSimple ? std::min<Integer>(FHeight, GetItemHeight() + 6) : FHeight;
}

void TCustomComboBox::PlaceSimpleList() {
  if (FStyle != csSimple || !FList) return;
  Integer top = EditHeight();
  FList->SetBounds(0, top, FWidth, std::max<Integer>(0, FHeight - top));
  FList->SetHotIndex(FItemIndex);
}

void TCustomComboBox::SetSorted(bool Value) {
  FSorted = Value;
  if (auto* l = dynamic_cast<TStringList*>(FItems)) l->SetSorted(Value);
}

// Does nothing if the state is already as asked, or in the simple style, whose list is always
// there. Closing this way discards the highlight; only CloseUp(true) takes it.
void TCustomComboBox::SetDroppedDown(bool Value) {
  if (FDroppedDown == Value || FStyle == csSimple) return;
  if (!Value) {
    CloseUp(false);
    return;
  }
  // OnDropDown first: it may fill the items the list then shows.
  if (OnDropDown) OnDropDown(this);
  FDroppedDown = true;
  if (!FList) FList = new TVyxComboList(this);
  Integer rows = FList->VisibleRows();
  Integer h = 2;
  for (Integer i = 0; i < rows; ++i) h += ItemHeightOf(i);
  if (FItems->GetCount() == 0) h += ItemHeightOf(0);
  // The popup has no parent, so it is placed in screen coordinates.
  TPoint at = ClientToScreen(TPoint{0, FHeight});
  // The work area of the monitor the box is on.
  MONITORINFO mi{};
  // GetMonitorInfo fails unless cbSize is filled in beforehand.
  mi.cbSize = sizeof(mi);
  GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
  TRect work = mi.rcWork;
  // Below the box, or above it when the screen ends first.
  if (at.Y + h > work.Bottom && ClientToScreen(TPoint{0, 0}).Y - h >= work.Top) at.Y = ClientToScreen(TPoint{0, 0}).Y - h;
  // Scrolling starts from the top each time, and SetHotIndex then moves only as far as is needed
  // to show the current item.
  FList->FTop = 0;
  FList->SetBounds(at.X, at.Y, FWidth, h);
  FList->SetHotIndex(FItemIndex);
  FList->SetVisible(true);
  // The list is shown without being activated, so the focus stays with the box. Its Dispatch goes
  // on receiving the keys, and no WM_KILLFOCUS arrives to close the list at once.
  SetWindowPos(FList->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // With the capture, presses outside the list reach it as well, and that is how it knows to
  // close.
  SetCapture(FList->GetHandle());
  Invalidate();
}

// Hides the list and, if Pick is set and an item is highlighted, makes that item the choice.
// Calling it on a closed list does nothing.
void TCustomComboBox::CloseUp(bool Pick) {
  if (!FDroppedDown) return;
  // Cleared before the capture is released. ReleaseCapture sends WM_CAPTURECHANGED to the list,
  // whose handler calls CloseUp(false) while this flag is set; that nested call would finish the
  // close without the pick.
  FDroppedDown = false;
  Integer hot = FList ? FList->GetHotIndex() : -1;
  if (FList) {
    if (GetCapture() == FList->GetHandle()) ReleaseCapture();
    FList->SetVisible(false);
  }
  Invalidate();
  // The choice is reported before the close, as the list box reports it while it is still open.
  if (Pick && hot >= 0) PickItem(hot);
  if (OnCloseUp) OnCloseUp(this);
}

// The handler starts from the text height in h. An index outside the items gets the plain text
// height, which is what an empty list is sized by. The minimum of 1 matters because VisibleRows
// divides by this value.
Integer TCustomComboBox::ItemHeightOf(Integer Index) {
  Integer h = GetItemHeight();
  if (FStyle == csOwnerDrawVariable && OnMeasureItem && Index >= 0 && Index < FItems->GetCount())
    OnMeasureItem(this, Index, h);
  return std::max<Integer>(1, h);
}

// Sets its own font and colours, so it does not rely on what the row before left on the canvas. An
// index outside the items draws the current text instead.
void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (IsOwnerDraw() && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  const bool sel = State.Contains(odSelected);
  FCanvas->GetBrush()->SetStyle(bsSolid);
  FCanvas->GetBrush()->SetColor(sel ? clHighlight : FColor);
  FCanvas->FillRect(Rect);
  FCanvas->SetFont(GetFont());
  FCanvas->GetFont()->SetColor(sel ? clHighlightText : FEnabled ? clWindowText : clGrayText);
  FCanvas->GetBrush()->SetStyle(bsClear);
  // DrawText goes straight to the device context, past the canvas, so the font and brush must be
  // selected into it first. PaintWindow does the same for the same reason.
  FCanvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  TRect t = Rect;
  t.Left += 2;
  String s = Index >= 0 && Index < FItems->GetCount() ? FItems->Get(Index) : GetText();
  DrawText(FCanvas->GetHandle(), s.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- TVyxComboList ----

TVyxComboList::TVyxComboList(TCustomComboBox* Combo) : TCustomControl(Combo), FCombo(Combo) {
  // Stays hidden until the box shows it. The box is passed on as owner, and its destructor does
  // not delete the list itself.
  FVisible = false;
  FParentFont = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
}

void TVyxComboList::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FParent) return;  // the simple style's list, a child of the box
  // Replaces the inherited styles to get a bare popup. WS_EX_TOOLWINDOW keeps it off the taskbar.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

// In the simple style the fixed height decides, measured in rows as tall as item 0. Otherwise the
// item count decides, up to FDropDownCount: with a limit of 8, 3 items give 3 rows, 20 give 8 and
// none gives 1.
Integer TVyxComboList::VisibleRows() {
  if (FCombo->FStyle == csSimple) return std::max<Integer>(1, (FHeight - 2) / FCombo->ItemHeightOf(0));
  return std::max<Integer>(1, std::min(FCombo->FItems->GetCount(), std::max<Integer>(1, FCombo->FDropDownCount)));
}

bool TVyxComboList::HasScrollBar() { return FCombo->FItems->GetCount() > VisibleRows(); }

TRect TVyxComboList::ItemsRect() {
  TRect r = GetClientRect();
  InflateRect(r, -1, -1);
  if (HasScrollBar()) r.Right -= GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

// Computed whether or not the bar is shown, so callers ask HasScrollBar first. Its left edge is
// where ItemsRect ends when the bar is present.
TRect TVyxComboList::ScrollBarRect() {
  TRect r = GetClientRect();
  InflateRect(r, -1, -1);
  r.Left = r.Right - GetSystemMetrics(SM_CXVSCROLL);
  return r;
}

// Rows may differ in height, so positions are found by adding up heights from FTop. An item above
// or below the visible part gives an empty rectangle.
TRect TVyxComboList::ItemRect(Integer Index) {
  TRect box = ItemsRect();
  if (Index < FTop) return TRect();
  Integer y = box.Top;
  for (Integer i = FTop; i < FCombo->FItems->GetCount() && y < box.Bottom; ++i) {
    Integer h = FCombo->ItemHeightOf(i);
    if (i == Index) return TRect(box.Left, y, box.Right, y + h);
    y += h;
  }
  return TRect();
}

// Walks the rows just as Paint does, so the item hit is the item drawn. With the box starting at 1
// and heights of 13 and 20, y = 15 lies past the first row, which ends at 14, and gives FTop + 1.
// The frame, the scroll bar and the space below the last item give -1.
Integer TVyxComboList::ItemAtPos(TPoint P) {
  TRect box = ItemsRect();
  if (!PtInRect(box, P)) return -1;
  Integer y = box.Top;
  for (Integer i = FTop; i < FCombo->FItems->GetCount() && y < box.Bottom; ++i) {
    Integer h = FCombo->ItemHeightOf(i);
    if (P.Y < y + h) return i;
    y += h;
  }
  return -1;
}

// The limit keeps the last page full: 20 items in 8 rows scroll no further than top 12.
void TVyxComboList::ScrollTo(Integer Top) {
  Top = std::clamp<Integer>(Top, 0, std::max<Integer>(0, FCombo->FItems->GetCount() - VisibleRows()));
  if (Top == FTop) return;
  FTop = Top;
  Invalidate();
}

// Clamps to the items, with -1 for no highlight. Scrolling comes before the test for an unchanged
// index, so setting the same index again still brings it back into view, as happens when
// SetDroppedDown has reset FTop.
void TVyxComboList::SetHotIndex(Integer Value) {
  Integer n = FCombo->FItems->GetCount();
  Value = n ? std::clamp<Integer>(Value, -1, n - 1) : -1;
  if (Value >= 0) {
    if (Value < FTop) ScrollTo(Value);
    else if (Value >= FTop + VisibleRows()) ScrollTo(Value - VisibleRows() + 1);
  }
  if (Value == FHot) return;
  FHot = Value;
  Invalidate();
}

void TVyxComboList::Paint() {
  TRect r = GetClientRect();
  Canvas()->GetBrush()->SetStyle(bsSolid);
  Canvas()->GetBrush()->SetColor(clWindowFrame);
  Canvas()->FrameRect(r);
  TRect box = ItemsRect();
  Canvas()->GetBrush()->SetColor(FCombo->GetColor());
  Canvas()->FillRect(box);
  // Items are drawn by the box, on its canvas given this window's DC, as owner drawing asks.
  HDC dc = Canvas()->GetHandle();
  int saved = SaveDC(dc);
  // The last row can reach below the box, so drawing is clipped to the item area, which also
  // protects the frame and scroll bar.
  IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
  PaintOnCanvas(FCombo->FCanvas, dc, [&] {
    Integer y = box.Top;
    for (Integer i = FTop; i < FCombo->FItems->GetCount() && y < box.Bottom; ++i) {
      Integer h = FCombo->ItemHeightOf(i);
      TOwnerDrawState st;
      if (i == FHot) st += odSelected;
      FCombo->DrawItem(i, TRect(box.Left, y, box.Right, y + h), st);
      y += h;
    }
  });
  RestoreDC(dc, saved);
  if (HasScrollBar()) {
    vyx_controls::TScrollBarLook look;
    look.R = ScrollBarRect();
    look.Max = FCombo->FItems->GetCount() - 1;
    look.Page = VisibleRows();
    look.Pos = FTop;
    look.Paint(Canvas());
  }
}

void TVyxComboList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      if (FCombo->FStyle == csSimple) break;  // there the highlight is the choice
      auto& m = MessageAs<TWMMouse>(Message);
      // The capture delivers moves from outside the list too. They give -1 and leave the last
      // highlight in place.
      Integer i = ItemAtPos(TPoint{m.XPos(), m.YPos()});
      if (i >= 0) SetHotIndex(i);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      auto& m = MessageAs<TWMMouse>(Message);
      TPoint p{m.XPos(), m.YPos()};
      if (FCombo->FStyle == csSimple) {
        // The simple style's list chooses on the press, and the box takes the focus.
        if (FCombo->CanFocus() && !FCombo->Focused()) FCombo->SetFocus();
        Integer i = ItemAtPos(p);
        if (i >= 0) FCombo->PickItem(i);
        else if (HasScrollBar() && PtInRect(ScrollBarRect(), p)) break;
        else return;
      }
      // A press outside closes the list and goes no further, as in Windows.
      if (!PtInRect(GetClientRect(), p)) {
        FCombo->CloseUp(false);
        return;
      }
      if (HasScrollBar() && PtInRect(ScrollBarRect(), p)) {
        // Filled in with the same values as in Paint, so a press is judged against the bar as it
        // was drawn.
        vyx_controls::TScrollBarLook look;
        look.R = ScrollBarRect();
        look.Max = FCombo->FItems->GetCount() - 1;
        look.Page = VisibleRows();
        look.Pos = FTop;
        TScrollCode code = look.HitTest(p);
        // The arrows move one row and the track one page. A press on the thumb gives 0, which
        // leaves FTop where it is.
        Integer d = code == scLineUp ? -1 : code == scLineDown ? 1 : code == scPageUp ? -VisibleRows()
                  : code == scPageDown ? VisibleRows() : 0;
        ScrollTo(FTop + d);
      }
      return;
    }
    case WM_LBUTTONUP: {
      // The release that follows the press opening the list falls outside it and keeps it open.
      auto& m = MessageAs<TWMMouse>(Message);
      // The highlight is set first because CloseUp(true) picks the highlighted item. In the simple
      // style FDroppedDown stays false, so CloseUp returns at once.
      Integer i = ItemAtPos(TPoint{m.XPos(), m.YPos()});
      if (i >= 0) {
        SetHotIndex(i);
        FCombo->CloseUp(true);
      }
      return;
    }
    case WM_MOUSEWHEEL: {
      // The rotation is the signed high word of WParam; without the cast to SHORT a backward turn
      // would read as positive. The amount is ignored: a message scrolls three rows.
      auto delta = SHORT(HIWORD(Message.WParam));
      ScrollTo(FTop + (delta > 0 ? -3 : 3));
      return;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // LParam of WM_CAPTURECHANGED is the window gaining the capture. If another window takes it,
      // the list could no longer see outside presses, so it closes without picking.
      if (FCombo->FDroppedDown && HWND(Message.LParam) != GetHandle()) FCombo->CloseUp(false);
      break;
  }
  inherited::Dispatch(Message);
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  SetItemIndex(-1);
  FText.clear();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
}

// The path for choices made by the user. Picking the current item again raises no events. The
// index and text are updated first, so the OnSelect and then the OnChange handler see the new
// choice.
void TCustomComboBox::PickItem(Integer Index) {
  if (Index == FItemIndex) return;
  SetItemIndex(Index);
  Select();
  Change();
}

bool TCustomComboBox::WantsKey(Word Key) { return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT; }

void TCustomComboBox::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TRect edit = GetClientRect();
    edit.Bottom = EditHeight();
    TRect inner = SunkenFrame(FCanvas, edit, FEnabled ? FColor : clBtnFace);
    // The simple style has no button; a width of 0 lets the text run to the right edge.
    Integer bw = FStyle == csSimple ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    TRect button(inner.Right - bw, inner.Top, inner.Right, inner.Bottom);
    if (bw) {
      VyxDrawButtonFace(FCanvas, button, FDroppedDown, false, false);
      DrawArrow(FCanvas, button, 3, FEnabled);
    }
    TRect text(inner.Left, inner.Top, button.Left, inner.Bottom);
    FCanvas->SetFont(GetFont());
    // Only a drop-down list shows its choice highlighted when focused; the editable styles keep
    // their normal colours.
    bool hl = FStyle == csDropDownList && Focused();
    if (hl) {
      TRect h = text;
      InflateRect(h, -1, -1);
      FCanvas->GetBrush()->SetColor(clHighlight);
      FCanvas->FillRect(h);
      FCanvas->GetFont()->SetColor(clHighlightText);
    } else if (!FEnabled) {
      FCanvas->GetFont()->SetColor(clGrayText);
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
    FCanvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
    TRect t = text;
    t.Left += 2;
    String s = GetText();
    DrawText(FCanvas->GetHandle(), s.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (hl) FCanvas->DrawFocusRect(TRect(text.Left + 1, text.Top + 1, text.Right - 1, text.Bottom - 1));
  });
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      inherited::Dispatch(Message);
      // Comes after the inherited handling and the focus change, so that the list opens over a box
      // that already has the focus.
      SetDroppedDown(!FDroppedDown);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto& k = MessageAs<TWMKey>(Message);
      if (DoKeyDown(k)) return;
      Word key = k.CharCode();
      // Bit 29 of the key data is set while Alt is held down.
      bool alt = (k.KeyData() & (1 << 29)) != 0;
      // F4 and Alt with Up or Down toggle the list. Closing it this way accepts the highlighted
      // item, as Enter does.
      if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (FDroppedDown) CloseUp(true);
        else SetDroppedDown(true);
        return;
      }
      Integer n = FItems->GetCount();
      if (FDroppedDown && FList) {
        // While the list is open the keys move its highlight; Enter takes it, Escape leaves it.
        Integer hot = FList->GetHotIndex(), rows = FList->VisibleRows();
        switch (key) {
          case VK_UP: case VK_LEFT: FList->SetHotIndex(std::max<Integer>(0, hot - 1)); return;
          case VK_DOWN: case VK_RIGHT: FList->SetHotIndex(std::min<Integer>(n - 1, hot + 1)); return;
          case VK_PRIOR: FList->SetHotIndex(std::max<Integer>(0, hot - rows)); return;
          case VK_NEXT: FList->SetHotIndex(std::min<Integer>(n - 1, hot + rows)); return;
          case VK_HOME: FList->SetHotIndex(0); return;
          case VK_END: FList->SetHotIndex(n - 1); return;
          case VK_RETURN: CloseUp(true); return;
          case VK_ESCAPE: CloseUp(false); return;
        }
      }
      switch (key) {
        // With the list closed the same keys change the choice at once, events included. The test
        // of n avoids picking from an empty list, and at either end PickItem sees the same index
        // and does nothing.
        case VK_UP: case VK_LEFT: if (n) PickItem(std::max<Integer>(0, FItemIndex - 1)); return;
        case VK_DOWN: case VK_RIGHT: if (n) PickItem(std::min<Integer>(n - 1, FItemIndex + 1)); return;
        case VK_HOME: if (n) PickItem(0); return;
        case VK_END: if (n) PickItem(n - 1); return;
      }
      inherited::Dispatch(Message);
      return;
    }
    case WM_CHAR: {
      auto& k = MessageAs<TWMKey>(Message);
      if (DoKeyPress(k)) return;
      Char c = Char(k.CharCode());
      if (FStyle == csDropDownList) {
        // Typing picks the next item that starts with the letter.
        Integer n = FItems->GetCount();
        for (Integer step = 1; step <= n; ++step) {
          // The search starts after the current item and wraps round to it last. With 5 items and
          // index 3 the order is 4, 0, 1, 2, 3, so repeating a letter steps through its matches.
          // With index -1 it starts at 0.
          Integer i = (FItemIndex + step + n) % n;
          String s = FItems->Get(i);
          if (!s.empty() && AnsiUpperCase(s.substr(0, 1)) == AnsiUpperCase(String(1, c))) {
            PickItem(i);
            break;
          }
        }
        return;
      }
      String t = GetText();
      // There is no caret: Backspace removes the last character and printable characters are added
      // at the end. Other control characters are ignored.
      if (Byte(c) == 8) {
        if (t.empty()) return;
        t.pop_back();
      } else if (Byte(c) >= 32) {
        t += c;
      } else {
        return;
      }
      // The index is assigned directly, since SetItemIndex(-1) would erase text that matches no
      // item.
      FItemIndex = FItems->IndexOf(t);
      SetText(t);
      return;
    }
    case CM_TEXTCHANGED:
      Invalidate();
      Change();
      return;
    case WM_SIZE:
      // The inherited handling goes first so that the list is laid out from the new size.
      inherited::Dispatch(Message);
      PlaceSimpleList();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The list does not outlive the focus, and the highlighted item is not taken.
      if (Message.Msg == WM_KILLFOCUS) SetDroppedDown(false);
      Invalidate();
      break;
  }
  inherited::Dispatch(Message);
}

// ---- TScrollBar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FTabStop = true;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FCanvas = NewControlCanvas(this);
  DoSetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

TScrollBar::~TScrollBar() {
  Destroying();
  delete FCanvas;
  FCanvas = nullptr;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121. While loading, the size is
  // left as it is, since the stored bounds already belong to the stored kind.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TScrollBar::SetPageSize(Integer Value) {
  if (Value < 0 || Value > FMax - FMin + 1) throw EInvalidOperation("Scroll bar property out of range");
  FPageSize = Value;
  // SetParams works out the highest position from FPageSize, so the new size must be stored first.
  // A larger page can pull the position back and so raise OnChange.
  SetParams(FPosition, FMin, FMax);
  Invalidate();
}

// The highest position is the one whose page ends at AMax: for 0 to 100 with a page of 11 it is
// 90. A position out of range is clamped, while AMax below AMin throws before anything has
// changed.
void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  if (AMax < AMin) throw EInvalidOperation("Scroll bar property out of range");
  Integer top = AMax - std::max(FPageSize - 1, 0);
  // If the page is larger than the new range, top falls below AMin; taking the larger of the two
  // keeps the bounds in the order std::clamp requires.
  APosition = std::clamp(APosition, AMin, std::max(AMin, top));
  bool changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  if (HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = FMin;
    si.nMax = FMax;
    si.nPage = UINT(FPageSize);
    si.nPos = FPosition;
    SetScrollInfo(Handle(), SB_CTL, &si, TRUE);
  }
  Invalidate();
  // Comes last, so the handler sees the new range and position. A change of the range alone does
  // not raise it unless it moves the position.
  if (changed && OnChange) OnChange(this);
}

// Moves by a line or page or to an end. scBottom asks for FMax, and the clamp brings it back to
// the last position with a full page. OnScroll runs before the position changes, OnChange after it
// through SetPosition.
void TScrollBar::Scroll(TScrollCode Code) {
  Integer pos = FPosition;
  switch (Code) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scTop: pos = FMin; break;
    case scBottom: pos = FMax; break;
    default: break;
  }
  Integer top = FMax - std::max(FPageSize - 1, 0);
  pos = std::clamp(pos, FMin, std::max(FMin, top));
  if (OnScroll) OnScroll(this, Code, pos);
  SetPosition(pos);
}

// Built afresh on each call, so painting, ThumbRect and hit testing work from the same current
// values.
vyx_controls::TScrollBarLook TScrollBar::Look() {
  vyx_controls::TScrollBarLook l;
  l.R = GetClientRect();
  l.Horizontal = FKind == sbHorizontal;
  l.Min = FMin;
  l.Max = FMax;
  l.Page = FPageSize;
  l.Pos = FPosition;
  l.Enabled = FEnabled;
  return l;
}

TRect TScrollBar::ThumbRect() { return Look().Thumb(); }

void TScrollBar::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] { Look().Paint(FCanvas); });
}

namespace vyx_controls {

// The buttons are square until the bar gets too short for two of them, and then share its length:
// a bar 20 long and 17 thick has buttons of 10 and no track.
Integer TScrollBarLook::Arrow() const {
  Integer len = Horizontal ? R.Width() : R.Height(), thick = Horizontal ? R.Height() : R.Width();
  return std::min(thick, len / 2);
}

// The thumb's length shows the page as a share of the range, or is square without a page. In a bar
// 121 by 17 with range 0 to 100 and no page, the arrows take 17 each and the track 87; at position
// 50 the thumb starts at 17 + 70 * 50 / 100 = 52.
TRect TScrollBarLook::Thumb() const {
  Integer len = Horizontal ? R.Width() : R.Height(), thick = Horizontal ? R.Height() : R.Width();
  Integer arrow = Arrow();
  Integer track = len - 2 * arrow;
  Integer range = Max - Min + 1;
  // A large range would shrink the thumb to nothing, hence the minimum of 8; the next line keeps
  // it from outgrowing a very short track.
  Integer thumb = Page > 0 ? std::max<Integer>(8, track * Page / std::max(range, 1)) : std::min(thick, track);
  thumb = std::min(thumb, track);
  Integer span = range - std::max(Page, 1);
  // The product is taken in 64 bits because a wide range times the track could overflow. When the
  // page covers the whole range span is 0, and the thumb rests at the start of the track.
  Integer at = arrow + (span > 0 ? Integer(Int64(track - thumb) * (Pos - Min) / span) : 0);
  return Horizontal ? TRect(R.Left + at, R.Top, R.Left + at + thumb, R.Bottom)
                    : TRect(R.Left, R.Top + at, R.Right, R.Top + at + thumb);
}

// Looks only at the coordinate along the bar. The arrows are tested first, so they win where the
// track has no length. scEndScroll stands for the thumb, which callers take as no movement.
TScrollCode TScrollBarLook::HitTest(TPoint P) const {
  Integer p = Horizontal ? P.X - R.Left : P.Y - R.Top;
  Integer len = Horizontal ? R.Width() : R.Height();
  TRect t = Thumb();
  Integer t0 = Horizontal ? t.Left - R.Left : t.Top - R.Top, t1 = Horizontal ? t.Right - R.Left : t.Bottom - R.Top;
  if (p < Arrow()) return scLineUp;
  if (p >= len - Arrow()) return scLineDown;
  if (p < t0) return scPageUp;
  if (p >= t1) return scPageDown;
  return scEndScroll;
}

void TScrollBarLook::Paint(TCanvas* C) const {
  Integer arrow = Arrow();
  // The track: the classic checker of highlight and face.
  for (Integer y = R.Top; y < R.Bottom; ++y)
    for (Integer x = R.Left; x < R.Right; ++x) C->SetPixels(x, y, ((x + y) & 1) ? clBtnHighlight : clBtnFace);
  TRect a = Horizontal ? TRect(R.Left, R.Top, R.Left + arrow, R.Bottom) : TRect(R.Left, R.Top, R.Right, R.Top + arrow);
  TRect b = Horizontal ? TRect(R.Right - arrow, R.Top, R.Right, R.Bottom)
                       : TRect(R.Left, R.Bottom - arrow, R.Right, R.Bottom);
  VyxDrawButtonFace(C, a, false, false, false);
  DrawArrow(C, a, Horizontal ? 0 : 1, Enabled);
  VyxDrawButtonFace(C, b, false, false, false);
  DrawArrow(C, b, Horizontal ? 2 : 3, Enabled);
  // Without a range to move in, or when disabled, the bar is drawn without a thumb.
  if (Enabled && Max > Min) VyxDrawButtonFace(C, Thumb(), false, false, false);
}

}  // namespace vyx_controls

bool TScrollBar::WantsKey(Word Key) { return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT; }

void TScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: {
      auto& m = MessageAs<TWMMouse>(Message);
      TScrollCode code = Look().HitTest(TPoint{m.XPos(), m.YPos()});
      // A press on the thumb gives scEndScroll and does not move the position here.
      if (code != scEndScroll) Scroll(code);
      inherited::Dispatch(Message);
      return;
    }
    case WM_KEYDOWN: {
      auto& k = MessageAs<TWMKey>(Message);
      if (DoKeyDown(k)) return;
      // Both pairs of arrow keys work whichever way the bar lies. Other keys leave the switch and
      // go to the inherited handling.
      switch (k.CharCode()) {
        case VK_UP: case VK_LEFT: Scroll(scLineUp); return;
        case VK_DOWN: case VK_RIGHT: Scroll(scLineDown); return;
        case VK_PRIOR: Scroll(scPageUp); return;
        case VK_NEXT: Scroll(scPageDown); return;
        case VK_HOME: Scroll(scTop); return;
        case VK_END: Scroll(scBottom); return;
      }
      break;
    }
  }
  inherited::Dispatch(Message);
}
