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
  FModified = true;
  if (GetText() == NewText) {
    Invalidate();
    return;
  }
  FText = NewText;
  if (HandleAllocated()) SetWindowText(Handle(), NewText.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TCustomEdit::TextChanged() {
  Integer len = Integer(FText.size());
  FSelStart = std::min(FSelStart, len);
  FSelLength = std::min(FSelLength, len - FSelStart);
  Invalidate();
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetSelStart(Integer Value) {
  FSelStart = std::clamp<Integer>(Value, 0, Integer(GetText().size()));
  FSelLength = 0;
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
  Integer len = Integer(GetText().size());
  FSelLength = std::clamp<Integer>(Value, 0, len - FSelStart);
  Invalidate();
}

String TCustomEdit::GetSelText() { return GetText().substr(size_t(FSelStart), size_t(FSelLength)); }

void TCustomEdit::SetSelText(const String& Value) {
  String t = GetText();
  String v = ApplyCharCase(Value);
  String next = t.substr(0, size_t(FSelStart)) + v + t.substr(size_t(FSelStart + FSelLength));
  ReplaceText(next, FSelStart + Integer(v.size()));
}

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = Integer(GetText().size());
  Invalidate();
}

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
  Integer caret = FSelStart + FSelLength;
  auto moveTo = [&](Integer Pos) {
    Pos = std::clamp<Integer>(Pos, 0, len);
    if (Shift.Contains(ssShift)) {
      Integer anchor = FSelStart;
      FSelStart = std::min(anchor, Pos);
      FSelLength = std::abs(Pos - anchor);
    } else {
      FSelStart = Pos;
      FSelLength = 0;
    }
    Invalidate();
  };
  switch (Key) {
    case VK_LEFT: moveTo(FSelLength && !Shift.Contains(ssShift) ? FSelStart : caret - 1); break;
    case VK_RIGHT: moveTo(FSelLength && !Shift.Contains(ssShift) ? caret : caret + 1); break;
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
    TextOut(dc, area.Left, area.Top, text.c_str(), int(text.size()));
    bool showSel = FSelLength > 0 && (Focused() || !FHideSelection);
    if (showSel) {
      SIZE before, sel;
      GetTextExtentPoint32(dc, text.c_str(), FSelStart, &before);
      GetTextExtentPoint32(dc, text.c_str() + FSelStart, FSelLength, &sel);
      TRect hl(area.Left + before.cx, area.Top, area.Left + before.cx + sel.cx, area.Top + c->TextHeight("Wg"));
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
      if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
      auto& m = MessageAs<TWMMouse>(Message);
      TRect area = TextArea();
      String text = DisplayText();
      FCanvas->SetFont(GetFont());
      Integer pos = 0;
      Integer x = m.XPos() - area.Left;
      while (pos < Integer(text.size()) &&
             (FCanvas->TextWidth(text.substr(0, size_t(pos))) + FCanvas->TextWidth(text.substr(size_t(pos), 1)) / 2) < x)
        ++pos;
      static_cast<TControlCanvas*>(FCanvas)->FreeHandle();
      if (!IsMultiLine()) SetSelStart(pos);
      inherited::Dispatch(Message);
      return;
    }
    case WM_SETFOCUS:
      if (FAutoSelect && !IsMultiLine() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
      Invalidate();
      break;
    case WM_KILLFOCUS: Invalidate(); break;
    case EM_GETSEL:
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = DWORD(FSelStart);
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = DWORD(FSelStart + FSelLength);
      Message.Result = LRESULT(MAKELONG(Word(FSelStart), Word(FSelStart + FSelLength)));
      return;
    case EM_SETSEL: {
      Integer len = Integer(GetText().size());
      Integer a = Integer(intptr_t(Message.WParam)), b = Integer(Message.LParam);
      if (a < 0) {
        FSelLength = 0;
      } else {
        if (b < 0) b = len;
        a = std::clamp(a, 0, len);
        b = std::clamp(b, 0, len);
        FSelStart = std::min(a, b);
        FSelLength = std::abs(b - a);
      }
      Invalidate();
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
