// TCustomEdit and TCustomMemo: text, caret and selection, typing, clipboard and painting.
#include <algorithm>

#include "Clipbrd.h"
#include "ControlsInternal.h"
#include "StdCtrls.h"

VYX_IMPLEMENT_CLASS(TCustomEdit)
VYX_IMPLEMENT_CLASS(TEdit)
VYX_IMPLEMENT_CLASS(TCustomMemo)
VYX_IMPLEMENT_CLASS(TMemo)

VYX_BEGIN_PUBLISHED(TCustomEdit)
  VYX_PROP(AutoSelect, GetAutoSelect, SetAutoSelect).Default(true),
  VYX_PROP(BorderStyle, GetBorderStyle, SetBorderStyle).Default(bsSingle),
  VYX_PROP(CharCase, GetCharCase, SetCharCase).Default(ecNormal),
  VYX_PROP(HideSelection, GetHideSelection, SetHideSelection).Default(true),
  VYX_PROP(MaxLength, GetMaxLength, SetMaxLength).Default(0),
  VYX_PROP(PasswordChar, GetPasswordChar, SetPasswordChar).Default(Char(0)),
  VYX_PROP(ReadOnly, GetReadOnly, SetReadOnly).Default(false),
  VYX_PROP(Text, GetTextProp, SetTextProp),
  VYX_PROP(OnChange, OnChange, OnChange),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCustomMemo)
  VYX_PROP(Lines, GetLines, SetLines),
  VYX_PROP(ScrollBars, GetScrollBars, SetScrollBars).Default(ssNone),
  VYX_PROP(WantReturns, GetWantReturns, SetWantReturns).Default(true),
  VYX_PROP(WantTabs, GetWantTabs, SetWantTabs).Default(false),
  VYX_PROP(WordWrap, GetWordWrap, SetWordWrap).Default(true),
VYX_END_PUBLISHED

namespace {

using vyx_controls::NewControlCanvas;
using vyx_controls::PaintOnCanvas;


// The classic sunken client edge and the background inside it; returns the inside.
TRect DrawEditFrame(TCanvas* C, const TRect& Client, bool Border, TColor Color) {
  TRect r = Client;
  if (Border) {
    Frame3D(C, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(C, r, cl3DDkShadow, cl3DLight, 1);
  }
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(r);
  return r;
}

}  // namespace

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csCaptureMouse};
  FTabStop = true;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  auto* c = new TControlCanvas;
  c->SetControl(this);
  FCanvas = c;
  DoSetBounds(0, 0, 121, 21);
}

TCustomEdit::~TCustomEdit() {
  Destroying();
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

String TCustomEdit::ApplyCharCase(const String& S) const {
  switch (FCharCase) {
    case ecUpperCase: return AnsiUpperCase(S);
    case ecLowerCase: return AnsiLowerCase(S);
    default: return S;
  }
}

void TCustomEdit::SetTextProp(const String& Value) {
  String v = ApplyCharCase(Value);
  if (FMaxLength > 0 && Integer(v.size()) > FMaxLength && !IsMultiLine()) v.resize(size_t(FMaxLength));
  FSelStart = 0;
  FSelLength = 0;
  if (GetText() == v) return;
  SetText(v);
}

void TCustomEdit::ReplaceText(const String& NewText, Integer NewSelStart) {
  FSelStart = std::clamp<Integer>(NewSelStart, 0, Integer(NewText.size()));
  FSelLength = 0;
  FCaretAtStart = false;
  FModified = true;
  if (GetText() == NewText) {
    ScrollCaret();
    Invalidate();
    return;
  }
  FText = NewText;
  if (HandleAllocated()) SetWindowText(Handle(), NewText.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TCustomEdit::Select(Integer Anchor, Integer Caret) {
  Integer len = Integer(GetText().size());
  Anchor = std::clamp<Integer>(Anchor, 0, len);
  Caret = std::clamp<Integer>(Caret, 0, len);
  FSelStart = std::min(Anchor, Caret);
  FSelLength = std::abs(Caret - Anchor);
  FCaretAtStart = Caret < Anchor;
  ScrollCaret();
  Invalidate();
}

Integer TCustomEdit::TextExtent(const String& S, Integer Count) {
  Count = std::clamp<Integer>(Count, 0, Integer(S.size()));
  if (Count == 0) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, S.c_str(), Count, &sz);
  SelectObject(dc, old);
  DeleteDC(dc);
  return sz.cx;
}

Integer TCustomEdit::LineHeight() {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight;
}

TPoint TCustomEdit::PosFromChar(Integer Index) {
  TRect area = TextArea();
  return TPoint{area.Left - FScrollX + TextExtent(DisplayText(), Index), area.Top};
}

Integer TCustomEdit::CharFromPos(TPoint P) {
  // The boundary nearest to the point: past the middle of a character is after it.
  String text = DisplayText();
  Integer x = P.X - (TextArea().Left - FScrollX);
  Integer prev = 0;
  for (Integer i = 1; i <= Integer(text.size()); ++i) {
    Integer w = TextExtent(text, i);
    if (x < (prev + w + 1) / 2) return i - 1;
    prev = w;
  }
  return Integer(text.size());
}

void TCustomEdit::ScrollCaret() {
  TRect area = TextArea();
  Integer width = std::max<Integer>(1, area.Width());
  String text = DisplayText();
  Integer caretX = TextExtent(text, CaretIndex());
  Integer old = FScrollX;
  if (TextExtent(text, Integer(text.size())) < width) {
    FScrollX = 0;
  } else if (caretX < FScrollX) {
    FScrollX = std::max<Integer>(0, caretX - width / 4);  // a quarter of the width comes back in view
  } else if (caretX >= FScrollX + width) {
    FScrollX = caretX - width * 3 / 4;
  }
  if (FScrollX != old) Invalidate();
  if (HandleAllocated() && Focused()) {
    TPoint p = PosFromChar(CaretIndex());
    SetCaretPos(p.X, p.Y);
  }
}

void TCustomEdit::SelectWordAt(Integer Index) {
  String t = GetText();
  auto word = [&](Integer i) {
    Byte c = Byte(t[size_t(i)]);
    return IsCharAlphaNumeric(Char(c)) || c == '_';
  };
  Integer len = Integer(t.size());
  Integer a = std::clamp<Integer>(Index, 0, len), b = a;
  if (a < len && word(a)) {
    while (a > 0 && word(a - 1)) --a;
    while (b < len && word(b)) ++b;
  } else if (a > 0 && word(a - 1)) {
    b = a;
    while (a > 0 && word(a - 1)) --a;
  }
  Select(a, b);
}

void TCustomEdit::TextChanged() {
  Integer len = Integer(FText.size());
  FSelStart = std::min(FSelStart, len);
  FSelLength = std::min(FSelLength, len - FSelStart);
  ScrollCaret();
  Invalidate();
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetSelStart(Integer Value) { Select(Value, Value); }

void TCustomEdit::SetSelLength(Integer Value) {
  Integer len = Integer(GetText().size());
  Select(FSelStart, FSelStart + std::clamp<Integer>(Value, 0, len - FSelStart));
}

String TCustomEdit::GetSelText() { return GetText().substr(size_t(FSelStart), size_t(FSelLength)); }

void TCustomEdit::SetSelText(const String& Value) {
  String t = GetText();
  String v = ApplyCharCase(Value);
  String next = t.substr(0, size_t(FSelStart)) + v + t.substr(size_t(FSelStart + FSelLength));
  ReplaceText(next, FSelStart + Integer(v.size()));
}

void TCustomEdit::SelectAll() { Select(0, Integer(GetText().size())); }

void TCustomEdit::CopyToClipboard() {
  if (FPasswordChar || FSelLength == 0) return;
  Clipboard()->SetAsText(GetSelText());
}

void TCustomEdit::CutToClipboard() {
  if (FReadOnly) return;
  CopyToClipboard();
  if (!FPasswordChar) ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  InsertText(Clipboard()->GetAsText());
}

void TCustomEdit::InsertText(const String& S) {
  if (FReadOnly) return;
  String v = S;
  if (!IsMultiLine()) {
    // A single line takes the text up to its first line break.
    size_t br = v.find_first_of("\r\n");
    if (br != String::npos) v.resize(br);
  }
  if (FMaxLength > 0) {
    Integer room = FMaxLength - (Integer(GetText().size()) - FSelLength);
    if (room <= 0) {
      MessageBeep(0);
      return;
    }
    if (Integer(v.size()) > room) v.resize(size_t(room));
  }
  SetSelText(v);
}

void TCustomEdit::SetPasswordChar(Char Value) {
  FPasswordChar = Value;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  String t = ApplyCharCase(GetText());
  if (t != GetText()) SetText(t);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  RecreateWnd();
  Invalidate();
}

String TCustomEdit::DisplayText() {
  String t = GetText();
  if (FPasswordChar) return String(t.size(), FPasswordChar);
  return t;
}

bool TCustomEdit::WantsKey(Word Key) {
  return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

void TCustomEdit::KeyCommand(Word Key, TShiftState Shift) {
  Integer len = Integer(GetText().size());
  Integer caret = CaretIndex();
  // Shift moves the caret away from the selection's fixed end; without it the selection goes.
  auto moveTo = [&](Integer Pos) {
    Pos = std::clamp<Integer>(Pos, 0, len);
    Select(Shift.Contains(ssShift) ? AnchorIndex() : Pos, Pos);
  };
  // Ctrl+Left and Ctrl+Right go by words: to the start of this or the previous word, to the start of
  // the next one.
  String t = GetText();
  auto blank = [&](Integer i) { return Byte(t[size_t(i)]) <= ' '; };
  auto wordLeft = [&](Integer i) {
    while (i > 0 && blank(i - 1)) --i;
    while (i > 0 && !blank(i - 1)) --i;
    return i;
  };
  auto wordRight = [&](Integer i) {
    while (i < len && !blank(i)) ++i;
    while (i < len && blank(i)) ++i;
    return i;
  };
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_LEFT:
      moveTo(ctrl ? wordLeft(caret) : FSelLength && !Shift.Contains(ssShift) ? FSelStart : caret - 1);
      break;
    case VK_RIGHT:
      moveTo(ctrl ? wordRight(caret) : FSelLength && !Shift.Contains(ssShift) ? FSelStart + FSelLength : caret + 1);
      break;
    case VK_HOME: moveTo(0); break;
    case VK_END: moveTo(len); break;
    case VK_DELETE:
      if (FReadOnly) break;
      if (Shift.Contains(ssShift)) {
        CutToClipboard();
      } else if (FSelLength) {
        ClearSelection();
      } else if (FSelStart < len) {
        FSelLength = 1;
        ClearSelection();
      }
      break;
    case VK_INSERT:
      if (Shift.Contains(ssShift)) PasteFromClipboard();
      else if (Shift.Contains(ssCtrl)) CopyToClipboard();
      break;
  }
}

TRect TCustomEdit::TextArea() {
  TRect r = GetClientRect();
  if (FBorderStyle == bsSingle) InflateRect(r, -2, -2);
  InflateRect(r, -1, -1);
  return r;
}

void TCustomEdit::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TCanvas* c = FCanvas;
    DrawEditFrame(c, GetClientRect(), FBorderStyle == bsSingle, FEnabled ? FColor : clBtnFace);
    TRect area = TextArea();
    c->SetFont(GetFont());
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    c->RequiredState(csHandleValid | csFontValid | csBrushValid);
    HDC dc = c->GetHandle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    String text = DisplayText();
    SetBkMode(dc, TRANSPARENT);
    const Integer x0 = area.Left - FScrollX;
    TextOut(dc, x0, area.Top, text.c_str(), int(text.size()));
    bool showSel = FSelLength > 0 && (Focused() || !FHideSelection);
    if (showSel) {
      SIZE before, sel;
      GetTextExtentPoint32(dc, text.c_str(), FSelStart, &before);
      GetTextExtentPoint32(dc, text.c_str() + FSelStart, FSelLength, &sel);
      TRect hl(x0 + before.cx, area.Top, x0 + before.cx + sel.cx, area.Top + c->TextHeight("Wg"));
      c->GetBrush()->SetColor(clHighlight);
      c->FillRect(hl);
      c->GetFont()->SetColor(clHighlightText);
      c->RequiredState(csHandleValid | csFontValid);
      SetBkMode(dc, TRANSPARENT);
      TextOut(dc, hl.Left, area.Top, text.c_str() + FSelStart, FSelLength);
    }
    RestoreDC(dc, saved);
  });
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN: {
      auto& k = MessageAs<TWMKey>(Message);
      if (DoKeyDown(k)) return;
      Word key = k.CharCode();
      if (WantsKey(key) || key == VK_HOME || key == VK_END || key == VK_DELETE || key == VK_INSERT ||
          key == VK_PRIOR || key == VK_NEXT) {
        KeyCommand(key, KeyDataToShiftState(k.KeyData()));
        return;
      }
      // Tab, Enter and Escape go to the form; everything else is ours to ignore.
      if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL) {
        if (TControl* top = this) {
          while (top->Parent()) top = top->Parent();
          if (top->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) return;
        }
      }
      return;
    }
    case WM_CHAR: {
      auto& k = MessageAs<TWMKey>(Message);
      if (DoKeyPress(k)) return;
      Char ch = Char(k.CharCode());
      switch (Byte(ch)) {
        case 1: SelectAll(); return;          // Ctrl+A
        case 3: CopyToClipboard(); return;    // Ctrl+C
        case 22: PasteFromClipboard(); return;  // Ctrl+V
        case 24: CutToClipboard(); return;    // Ctrl+X
        case 8:
          if (FReadOnly) return;
          if (!FSelLength && FSelStart > 0) {
            --FSelStart;
            FSelLength = 1;
          }
          ClearSelection();
          return;
        case '\r':
          if (IsMultiLine()) InsertText("\r\n");
          return;
        case '\t':
          if (IsMultiLine()) InsertText("\t");
          return;
      }
      if (Byte(ch) >= 32 && Byte(ch) != 127) InsertText(String(1, ch));
      return;
    }
    case WM_LBUTTONDOWN: {
      // A click puts the caret at the nearest boundary (Shift: extends the selection there); a drag
      // with the button down selects from there.
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      auto& m = MessageAs<TWMMouse>(Message);
      Integer pos = CharFromPos(TPoint{m.XPos(), m.YPos()});
      Select((m.Keys() & MK_SHIFT) ? AnchorIndex() : pos, pos);
      FMouseSelecting = true;
      inherited::Dispatch(Message);
      return;
    }
    case WM_MOUSEMOVE: {
      auto& m = MessageAs<TWMMouse>(Message);
      if (FMouseSelecting && (m.Keys() & MK_LBUTTON))
        Select(AnchorIndex(), CharFromPos(TPoint{m.XPos(), m.YPos()}));
      break;
    }
    case WM_LBUTTONUP: FMouseSelecting = false; break;
    case WM_LBUTTONDBLCLK: {
      auto& m = MessageAs<TWMMouse>(Message);
      SelectWordAt(CharFromPos(TPoint{m.XPos(), m.YPos()}));
      FMouseSelecting = false;
      break;
    }
    case WM_SETFOCUS:
      CreateCaret(Handle(), nullptr, 1, LineHeight());
      if (FAutoSelect && !IsMultiLine() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
      ScrollCaret();
      ShowCaret(Handle());
      Invalidate();
      break;
    case WM_KILLFOCUS:
      DestroyCaret();
      FMouseSelecting = false;
      Invalidate();
      break;
    case EM_GETSEL:
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = DWORD(FSelStart);
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = DWORD(FSelStart + FSelLength);
      Message.Result = LRESULT(MAKELONG(Word(FSelStart), Word(FSelStart + FSelLength)));
      return;
    case EM_SETSEL: {
      // The start is the fixed end and the end the caret's; -1 as the start drops the selection.
      Integer len = Integer(GetText().size());
      Integer a = Integer(intptr_t(Message.WParam)), b = Integer(Message.LParam);
      if (a < 0) {
        Select(CaretIndex(), CaretIndex());
      } else {
        if (b < 0) b = len;
        Select(a, b);
      }
      return;
    }
    case EM_REPLACESEL:
      SetSelText(Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "");
      return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
  }
  inherited::Dispatch(Message);
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  auto* lines = new TStringList;
  lines->OnChange = TNotifyEvent::Bind<&TCustomMemo::LinesChanged>(this);
  FLines = lines;
  FAutoSelect = false;
  DoSetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() {
  Destroying();
  static_cast<TStringList*>(FLines)->OnChange = TNotifyEvent();
  delete FLines;
}

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  Invalidate();
}

void TCustomMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  Invalidate();
}

void TCustomMemo::LinesChanged(TObject*) {
  if (FSyncing) return;
  FSyncing = true;
  try {
    SetText(FLines->GetTextStr());
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
}

void TCustomMemo::TextChanged() {
  if (!FSyncing) {
    FSyncing = true;
    try {
      FLines->SetTextStr(FText);
    } catch (...) {
      FSyncing = false;
      throw;
    }
    FSyncing = false;
  }
  inherited::TextChanged();
}

bool TCustomMemo::WantsKey(Word Key) {
  if (Key == VK_RETURN) return FWantReturns;
  if (Key == VK_TAB) return FWantTabs;
  return inherited::WantsKey(Key);
}

TPoint TCustomMemo::GetCaretPos() {
  String t = GetText();
  Integer caret = FSelStart + FSelLength, line = 0, col = 0;
  for (Integer i = 0; i < caret && i < Integer(t.size()); ++i) {
    if (t[size_t(i)] == '\n') {
      ++line;
      col = 0;
    } else if (t[size_t(i)] != '\r') {
      ++col;
    }
  }
  return TPoint{col, line};
}

void TCustomMemo::KeyCommand(Word Key, TShiftState Shift) {
  if (Key != VK_UP && Key != VK_DOWN) {
    inherited::KeyCommand(Key, Shift);
    return;
  }
  // Same column on the line above or below, as far as that line reaches.
  String t = GetText();
  TPoint cp = GetCaretPos();
  Integer target = cp.Y + (Key == VK_DOWN ? 1 : -1);
  if (target < 0) return;
  Integer pos = 0, line = 0;
  while (line < target && pos < Integer(t.size())) {
    if (t[size_t(pos)] == '\n') ++line;
    ++pos;
  }
  if (line < target) return;
  Integer col = 0;
  while (col < cp.X && pos < Integer(t.size()) && t[size_t(pos)] != '\r' && t[size_t(pos)] != '\n') {
    ++pos;
    ++col;
  }
  FSelStart = pos;
  FSelLength = 0;
  Invalidate();
}

void TCustomMemo::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TCanvas* c = FCanvas;
    DrawEditFrame(c, GetClientRect(), FBorderStyle == bsSingle, FEnabled ? FColor : clBtnFace);
    TRect area = TextArea();
    c->SetFont(GetFont());
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    c->RequiredState(csHandleValid | csFontValid | csBrushValid);
    HDC dc = c->GetHandle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    SetBkMode(dc, TRANSPARENT);
    Integer lh = c->TextHeight("Wg");
    Integer y = area.Top;
    for (Integer i = 0; i < FLines->GetCount() && y < area.Bottom; ++i, y += lh) {
      String s = FLines->Get(i);
      TRect r(area.Left, y, area.Right, y + lh);
      DrawText(dc, s.c_str(), int(s.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    }
    RestoreDC(dc, saved);
  });
}
