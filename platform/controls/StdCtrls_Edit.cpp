// TCustomEdit and TCustomMemo: text, caret and selection, typing, clipboard and painting.
#include <algorithm>

#include "Clipbrd.h"
#include "ControlsInternal.h"
#include "StdCtrls.h"

// Edits single-line and multi-line text held by the control itself. Dispatch turns keys, mouse and
// edit messages into Select for caret moves or SetSelText for changes. A change passes through
// ReplaceText, which sends CM_TEXTCHANGED; TextChanged then fits the selection to the new text,
// scrolls the caret into view, repaints and fires OnChange. The memo adds a cached line layout,
// ShownLines, from which its positions, scrolling and painting are worked out, so a change of text
// must bump FStamp before the layout is used again. TMemoStrings presents those shown lines as a
// string list and writes back through the memo's SetText.
VYX_IMPLEMENT_CLASS(TCustomEdit)
VYX_IMPLEMENT_CLASS(TEdit)
VYX_IMPLEMENT_CLASS(TCustomMemo)
VYX_IMPLEMENT_CLASS(TMemo)
VYX_IMPLEMENT_CLASS(TMemoStrings)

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
  // Each Frame3D call draws one pixel and shrinks r by it, so a bordered edit loses 2 pixels per
  // side. TextArea and ScrollBarRect repeat that 2 in their own InflateRect calls and must change
  // together with this.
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
  FCanUndo = false;  // text set by the program is no change of the user's
  String v = ApplyCharCase(Value);
  // The limit cuts a single line only; a memo takes longer text from the program, although
  // InsertText holds the user's typing to FMaxLength in both.
  if (FMaxLength > 0 && Integer(v.size()) > FMaxLength && !IsMultiLine()) v.resize(size_t(FMaxLength));
  // The selection is reset before the comparison, so assigning the same text still puts the caret
  // at 0 but goes no further.
  FSelStart = 0;
  FSelLength = 0;
  if (GetText() == v) return;
  SetText(v);
}

// Common end of a user edit and of Undo: stores the whole new text with the caret at NewSelStart
// and no selection. The caret is set before CM_TEXTCHANGED goes out, because the handling of that
// message scrolls to it and lets OnChange see it.
void TCustomEdit::ReplaceText(const String& NewText, Integer NewSelStart) {
  FSelStart = std::clamp<Integer>(NewSelStart, 0, Integer(NewText.size()));
  FSelLength = 0;
  FCaretAtStart = false;
  FModified = true;
  // With the text unchanged (a letter typed over itself, say) no CM_TEXTCHANGED is sent, so the
  // scrolling and repainting it would bring are done here.
  if (GetText() == NewText) {
    ScrollCaret();
    Invalidate();
    return;
  }
  FText = NewText;
  if (HandleAllocated()) SetWindowText(Handle(), NewText.c_str());
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Stores a selection as its lower end, its length and a flag for which end holds the caret.
// Select(7, 3) gives FSelStart 3, FSelLength 4 and FCaretAtStart true; equal arguments give a bare
// caret. Both ends are clamped to the text, so callers may pass positions outside it.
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

// Measures the first Count characters in a temporary memory DC, so it works before the control has
// a window. The old font goes back before DeleteDC, since the DC must not be deleted with the
// control's font still selected in it.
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

// Tries each boundary in turn and compares x with the rounded middle between it and the one
// before. With characters 10 pixels wide, x = 4 is below (0 + 10 + 1) / 2 = 5 and gives 0, while x
// = 5 gives 1. Points left of the text give 0, points past it the text's length.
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

// Moves FScrollX only when the caret would be out of view, and then far enough that the next few
// keystrokes need no scrolling. The system caret is moved too, but only while this control has the
// focus, since that caret is shared with other windows.
void TCustomEdit::ScrollCaret() {
  TRect area = TextArea();
  Integer width = std::max<Integer>(1, area.Width());
  String text = DisplayText();
  Integer caretX = TextExtent(text, CaretIndex());
  Integer old = FScrollX;
  // Text that fits is shown from its start. The comparison is strict so that a pixel is left for
  // the caret after the last character.
  if (TextExtent(text, Integer(text.size())) < width) {
    FScrollX = 0;
  } else if (caretX < FScrollX) {
    FScrollX = std::max<Integer>(0, caretX - width / 4);  // a quarter of the width comes back in view
  } else if (caretX >= FScrollX + width) {
    // Puts the caret three quarters across: with a width of 100 and the caret at 200, FScrollX
    // becomes 125 and the caret shows at 75.
    FScrollX = caretX - width * 3 / 4;
  }
  if (FScrollX != old) Invalidate();
  if (HandleAllocated() && Focused()) {
    TPoint p = PosFromChar(CaretIndex());
    SetCaretPos(p.X, p.Y);
  }
}

// Selects the run of letters, digits and underscores around Index. An index just behind a word
// counts as that word, so a double-click on the right half of its last letter still selects it.
// With no word on either side a and b stay equal and only the caret moves.
void TCustomEdit::SelectWordAt(Integer Index) {
  String t = GetText();
  auto word = [&](Integer i) {
    // Through Byte first, so that characters above 127 do not become negative numbers in the
    // comparisons.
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

// The start is clamped before the length, because the room left for the length depends on it:
// start 8 and length 4 in a text cut to 10 become 8 and 2. OnChange comes last, so its handler
// finds a valid selection and a scrolled view.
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

// Keeps FSelStart as the fixed end and puts the caret at the far end, whichever end it was at
// before.
void TCustomEdit::SetSelLength(Integer Value) {
  Integer len = Integer(GetText().size());
  Select(FSelStart, FSelStart + std::clamp<Integer>(Value, 0, len - FSelStart));
}

String TCustomEdit::GetSelText() { return GetText().substr(size_t(FSelStart), size_t(FSelLength)); }

// Swaps the current text and selection with the saved ones, so a second Undo brings the change
// back. The saved values are copied to locals first because the fields are overwritten with the
// current state before they are used.
void TCustomEdit::Undo() {
  if (!FCanUndo || FReadOnly) return;
  String before = FUndoText;
  Integer start = FUndoSelStart, length = FUndoSelLength;
  FUndoText = GetText();
  FUndoSelStart = FSelStart;
  FUndoSelLength = FSelLength;
  // ReplaceText leaves a bare caret, so the old selection is restored by Select afterwards; the
  // reverse order would lose it.
  ReplaceText(before, start + length);
  Select(start, start + length);
}

// Replaces the selection, or inserts at the caret when there is none, and leaves the caret after
// the new text. FReadOnly and FMaxLength are not looked at here: InsertText applies them before
// calling, while EM_REPLACESEL comes straight here.
void TCustomEdit::SetSelText(const String& Value) {
  String t = GetText();
  // What the change replaces is what Undo brings back.
  FUndoText = t;
  FUndoSelStart = FSelStart;
  FUndoSelLength = FSelLength;
  FCanUndo = true;
  String v = ApplyCharCase(Value);
  // Cuts around the selection: in "abcdef" with start 2 and length 3, inserting "X" joins "ab",
  // "X" and "f", and the caret lands at 3.
  String next = t.substr(0, size_t(FSelStart)) + v + t.substr(size_t(FSelStart + FSelLength));
  ReplaceText(next, FSelStart + Integer(v.size()));
}

void TCustomEdit::SelectAll() { Select(0, Integer(GetText().size())); }

void TCustomEdit::CopyToClipboard() {
  // A masked edit puts nothing on the clipboard. CutToClipboard makes the same test before
  // deleting, so a masked text is not removed without having been copied.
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

// The path for typed and pasted text. It checks read-only, takes one line for a single-line edit,
// shortens the text to the room left and hands the rest to SetSelText.
void TCustomEdit::InsertText(const String& S) {
  if (FReadOnly) return;
  String v = S;
  if (!IsMultiLine()) {
    // A single line takes the text up to its first line break.
    size_t br = v.find_first_of("\r\n");
    if (br != String::npos) v.resize(br);
  }
  if (FMaxLength > 0) {
    // The selected characters are about to go, so they count as free: with a limit of 10, 8
    // characters and 3 of them selected, the room is 10 - (8 - 3) = 5.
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
  // Text already in the wanted case is not set again, which avoids a needless change notification.
  // Going back to ecNormal leaves the converted letters as they are.
  if (t != GetText()) SetText(t);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  // The border is a window style chosen in CreateParams, so the window has to be made again to
  // take it.
  RecreateWnd();
  Invalidate();
}

// The masked text has the same length as the real one, so character indexes mean the same in both
// and the measuring code needs no special case.
String TCustomEdit::DisplayText() {
  String t = GetText();
  if (FPasswordChar) return String(t.size(), FPasswordChar);
  return t;
}

bool TCustomEdit::WantsKey(Word Key) {
  return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

// Carries out the caret and editing keys. Up, Down, Page Up and Page Down reach this switch
// without a case and so do nothing in a single line; the memo handles them before calling here.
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
  // Everything up to the space counts as blank, tabs and line breaks included, so in a memo the
  // word moves run across lines.
  auto blank = [&](Integer i) { return Byte(t[size_t(i)]) <= ' '; };
  // Skips blanks first and then the word: in "ab  cd" the caret goes from 6 to 4 and from 4 to 0.
  // wordRight does it the other way round, from 0 past "ab" and both blanks to 4.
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
      // Without Shift or Ctrl, an arrow key on a selection drops it and goes to its near edge
      // instead of moving one character from the caret.
      moveTo(ctrl ? wordLeft(caret) : FSelLength && !Shift.Contains(ssShift) ? FSelStart : caret - 1);
      break;
    case VK_RIGHT:
      moveTo(ctrl ? wordRight(caret) : FSelLength && !Shift.Contains(ssShift) ? FSelStart + FSelLength : caret + 1);
      break;
    case VK_HOME: moveTo(0); break;
    case VK_END: moveTo(len); break;
    case VK_DELETE:
      // Tested here because the last branch alters FSelLength itself before anything else could
      // refuse the change.
      if (FReadOnly) break;
      if (Shift.Contains(ssShift)) {
        CutToClipboard();
      } else if (FSelLength) {
        ClearSelection();
      } else if (FSelStart < len) {
        // Selects the character after the caret so that deleting it is the same operation as
        // deleting a selection.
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

// Where text may appear: the client area less the 2-pixel frame, if there is one, and one pixel of
// padding.
TRect TCustomEdit::TextArea() {
  TRect r = GetClientRect();
  if (FBorderStyle == bsSingle) InflateRect(r, -2, -2);
  InflateRect(r, -1, -1);
  return r;
}

// Draws the whole text in its normal colour, then the highlight and the selected part over it. The
// text goes out by direct GDI calls, so the canvas is first asked to have its font and brush ready
// in the DC.
void TCustomEdit::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TCanvas* c = FCanvas;
    DrawEditFrame(c, GetClientRect(), FBorderStyle == bsSingle, FEnabled ? FColor : clBtnFace);
    TRect area = TextArea();
    c->SetFont(GetFont());
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    c->RequiredState(csHandleValid | csFontValid | csBrushValid);
    HDC dc = c->GetHandle();
    // Saves the DC so that the clipping below, which keeps scrolled text off the frame, can be
    // undone on a canvas that outlives this paint.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, area.Left, area.Top, area.Right, area.Bottom);
    String text = DisplayText();
    SetBkMode(dc, TRANSPARENT);
    const Integer x0 = area.Left - FScrollX;
    TextOut(dc, x0, area.Top, text.c_str(), int(text.size()));
    bool showSel = FSelLength > 0 && (Focused() || !FHideSelection);
    if (showSel) {
      SIZE before, sel;
      // The highlight begins at the width of the text before it, measured in the same DC that drew
      // it, so the second drawing falls on top of the first.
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
      // A key taken here goes no further. The memo's WantsKey also claims Enter and Tab when they
      // are wanted, which keeps them from the form; KeyCommand has no case for them, and their
      // text is inserted by WM_CHAR.
      if (WantsKey(key) || key == VK_HOME || key == VK_END || key == VK_DELETE || key == VK_INSERT ||
          key == VK_PRIOR || key == VK_NEXT) {
        KeyCommand(key, KeyDataToShiftState(k.KeyData()));
        return;
      }
      // Tab, Enter and Escape go to the form; everything else is ours to ignore.
      if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL) {
        // Climbs to the outermost parent, which gets CM_DIALOGKEY to act on the key.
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
        case 26: Undo(); return;              // Ctrl+Z
        case 8:
          if (FReadOnly) return;
          // With nothing selected, Backspace selects the character before the caret and deletes
          // that. At position 0 there is nothing to select.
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
      // The remaining control codes, and 127, are dropped. The Byte cast keeps characters above
      // 127 from comparing as negative and being dropped as well.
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
      // Both tests are needed: the flag shows that the press began on the text, and the button
      // state stops the selecting if the release was not seen here.
      if (FMouseSelecting && (m.Keys() & MK_LBUTTON))
        Select(AnchorIndex(), CharFromPos(TPoint{m.XPos(), m.YPos()}));
      break;
    }
    case WM_LBUTTONUP: FMouseSelecting = false; break;
    case WM_LBUTTONDBLCLK: {
      auto& m = MessageAs<TWMMouse>(Message);
      SelectWordAt(CharFromPos(TPoint{m.XPos(), m.YPos()}));
      // The button is still down after a double-click; without this a small movement would replace
      // the selected word with a drag selection.
      FMouseSelecting = false;
      break;
    }
    case WM_SETFOCUS:
      // The caret has to exist before ScrollCaret can place it, and ShowCaret follows because a
      // new caret starts out hidden.
      CreateCaret(Handle(), nullptr, 1, LineHeight());
      // GetKeyState is negative while the button is down, so focus gained by a click does not
      // select everything; the click places the caret instead.
      if (FAutoSelect && !IsMultiLine() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
      ScrollCaret();
      ShowCaret(Handle());
      Invalidate();
      break;
    case WM_KILLFOCUS:
      DestroyCaret();
      FMouseSelecting = false;
      // The highlight depends on the focus when FHideSelection is set, so the text is drawn again.
      Invalidate();
      break;
    case EM_GETSEL:
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = DWORD(FSelStart);
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = DWORD(FSelStart + FSelLength);
      // The result has 16 bits for each end; longer texts need the two pointers, either of which
      // may be null.
      Message.Result = LRESULT(MAKELONG(Word(FSelStart), Word(FSelStart + FSelLength)));
      return;
    case EM_SETSEL: {
      // The start is the fixed end and the end the caret's; -1 as the start drops the selection.
      Integer len = Integer(GetText().size());
      Integer a = Integer(intptr_t(Message.WParam)), b = Integer(Message.LParam);
      if (a < 0) {
        Select(CaretIndex(), CaretIndex());
      } else {
        // A negative end means the end of the text, so a start of 0 with an end of -1 selects
        // everything.
        if (b < 0) b = len;
        Select(a, b);
      }
      return;
    }
    case EM_REPLACESEL:
      SetSelText(Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "");
      return;
    case WM_UNDO:
    case EM_UNDO:
      Message.Result = FCanUndo && !FReadOnly;
      Undo();
      return;
    case EM_CANUNDO: Message.Result = FCanUndo; return;
    case EM_EMPTYUNDOBUFFER: FCanUndo = false; return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
  }
  inherited::Dispatch(Message);
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  FLines = new TMemoStrings(this);
  FAutoSelect = false;
  DoSetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() {
  Destroying();
  delete FLines;
}

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  // A vertical bar narrows the lines and a horizontal one lowers the number in view, so the layout
  // is marked stale before ScrollCaret uses it.
  ++FStamp;
  ScrollCaret();
  Invalidate();
}

void TCustomMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  ++FStamp;
  // Wrapped text does not scroll sideways, and the memo's ScrollCaret leaves FScrollX alone while
  // wrapping, so an old offset has to be cleared here.
  if (FWordWrap) FScrollX = 0;
  ScrollCaret();
  Invalidate();
}

void TCustomMemo::TextChanged() {
  // Must come before the inherited call, which scrolls to the caret and would otherwise work with
  // the line starts of the old text.
  ++FStamp;
  inherited::TextChanged();
}

// ---- TMemoStrings ----

Integer TMemoStrings::GetCount() const {
  // A last line left empty by a final line break is no line, as for a string list.
  const auto& lines = FMemo->ShownLines();
  // "a\r\nb\r\n" is laid out as "a", "b" and an empty line, which counts as 2; an empty text has
  // one empty line and counts as 0. EM_GETLINECOUNT reports the full 3 and 1. Lines made by word
  // wrap count here like any others.
  Integer n = Integer(lines.size());
  if (n > 0 && lines.back().Length == 0) --n;
  return n;
}

String TMemoStrings::Get(Integer Index) const {
  const auto& lines = FMemo->ShownLines();
  if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  const auto& l = lines[size_t(Index)];
  return FMemo->FText.substr(size_t(l.Start), size_t(l.Length));
}

String TMemoStrings::GetTextStr() const { return FMemo->GetText(); }

void TMemoStrings::SetTextStr(const String& Value) { FMemo->SetText(Value); }

void TMemoStrings::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TStrings*>(Source)) {
    if (s != this) SetTextStr(s->GetTextStr());
    return;
  }
  inherited::Assign(Source);
}

void TMemoStrings::Clear() { FMemo->SetText(""); }

void TMemoStrings::DefineProperties(TFiler* Filer) {
  bool hasData = !FMemo->GetText().empty();
  // With an ancestor to compare to, a difference is what matters: a text emptied in the descendant
  // is stored too, though the first test alone would skip it.
  if (auto* a = dynamic_cast<TStrings*>(Filer->Ancestor())) hasData = a->GetTextStr() != GetTextStr();
  Filer->DefineProperty("Strings", TReaderProc::Bind<&TMemoStrings::ReadLines>(this),
                        TWriterProc::Bind<&TMemoStrings::WriteLines>(this), hasData);
}

void TMemoStrings::ReadLines(TReader* Reader) {
  // Gathers the whole list first, so the memo gets its text in one change and not one per line.
  TStringList lines;
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) lines.Add(Reader->ReadString());
  Reader->ReadListEnd();
  SetTextStr(lines.GetTextStr());
}

void TMemoStrings::WriteLines(TWriter* Writer) {
  TStringList lines;
  // Split from the text and not taken from the shown lines, so that line ends made by word wrap
  // are not stored as real breaks.
  lines.SetTextStr(GetTextStr());
  Writer->WriteListBegin();
  for (Integer i = 0; i < lines.GetCount(); ++i) Writer->WriteString(lines.Get(i));
  Writer->WriteListEnd();
}

// Replaces the characters of one shown line and leaves its line break in place.
void TMemoStrings::Put(Integer Index, const String& S) {
  const auto& lines = FMemo->ShownLines();
  if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  const auto l = lines[size_t(Index)];
  String t = FMemo->GetText();
  FMemo->SetText(t.substr(0, size_t(l.Start)) + S + t.substr(size_t(l.Start + l.Length)));
}

void TMemoStrings::Insert(Integer Index, const String& S) {
  const Integer n = GetCount();
  if (Index < 0 || Index > n) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  String t = FMemo->GetText();
  if (Index == n) {
    // At the end: after a line break of its own, the new line ending with one.
    if (!t.empty() && t.back() != '\n' && t.back() != '\r') t += "\r\n";
    FMemo->SetText(t + S + "\r\n");
    return;
  }
  const Integer at = FMemo->ShownLines()[size_t(Index)].Start;
  FMemo->SetText(t.substr(0, size_t(at)) + S + "\r\n" + t.substr(size_t(at)));
}

void TMemoStrings::Delete(Integer Index) {
  const auto& lines = FMemo->ShownLines();
  if (Index < 0 || Index >= GetCount()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  const Integer start = lines[size_t(Index)].Start;
  // To the next line's start: the line with its break, hard or soft.
  const Integer end = size_t(Index) + 1 < lines.size() ? lines[size_t(Index) + 1].Start : Integer(FMemo->FText.size());
  String t = FMemo->GetText();
  FMemo->SetText(t.substr(0, size_t(start)) + t.substr(size_t(end)));
}

bool TCustomMemo::WantsKey(Word Key) {
  if (Key == VK_RETURN) return FWantReturns;
  if (Key == VK_TAB) return FWantTabs;
  return inherited::WantsKey(Key);
}

// The bars are drawn inside the client area by PaintWindow. A bar that is not asked for gives an
// empty rectangle, which callers test for; with both present, each stops short of the corner they
// share.
TRect TCustomMemo::ScrollBarRect(bool Horizontal) {
  TRect r = GetClientRect();
  if (FBorderStyle == bsSingle) InflateRect(r, -2, -2);
  const bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  const Integer cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  if (Horizontal) return h ? TRect(r.Left, r.Bottom - cy, v ? r.Right - cx : r.Right, r.Bottom) : TRect();
  return v ? TRect(r.Right - cx, r.Top, r.Right, h ? r.Bottom - cy : r.Bottom) : TRect();
}

TRect TCustomMemo::TextBox() {
  TRect r = TextArea();
  if (!IsRectEmpty(ScrollBarRect(false))) r.Right = ScrollBarRect(false).Left;
  if (!IsRectEmpty(ScrollBarRect(true))) r.Bottom = ScrollBarRect(true).Top;
  return r;
}

// Adds up single character widths, with tabs going to the next multiple of FTabWidth. For a tab
// width of 40, a tab at 25 leads to 40 and one at 40 to 80. The stops are counted from Start, so
// Start has to be the start of a shown line for them to agree with the layout.
Integer TCustomMemo::RunWidth(Integer Start, Integer Count) {
  ShownLines();  // the widths of the current font
  const String& t = FText;
  Integer x = 0;
  for (Integer i = Start; i < Start + Count && i < Integer(t.size()); ++i) {
    Byte c = Byte(t[size_t(i)]);
    x = c == '\t' ? (x / FTabWidth + 1) * FTabWidth : x + FCharWidths[c];
  }
  return x;
}

// Returns the layout, rebuilding it when the font, FStamp or the wrap width differs from the last
// time. There is at least one line, even for an empty text, so callers may index the result of
// LineFromChar directly. The reference is to the cached vector, whose contents change at the next
// rebuild.
const std::vector<TCustomMemo::TShownLine>& TCustomMemo::ShownLines() {
  HFONT font = GetFont()->GetHandle();
  if (font != FShownFont || !FShownFont) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    for (int c = 0; c < 256; ++c) {
      char ch = char(c);
      SIZE sz{0, 0};
      GetTextExtentPoint32(dc, &ch, 1, &sz);
      FCharWidths[c] = sz.cx;
    }
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    FTabWidth = std::max<Integer>(1, 8 * tm.tmAveCharWidth);
    FLineHeight = std::max<Integer>(1, tm.tmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    FShownFont = font;
    FShownStamp = -1;
  }
  // Zero stands for no wrapping and turns the wrap loop below off.
  const Integer width = FWordWrap ? std::max<Integer>(1, TextBox().Width()) : 0;
  if (FShownStamp == FStamp && FShownWidth == width) return FShown;
  FShown.clear();
  const String& t = FText;
  const Integer n = Integer(t.size());
  // The same sum as in RunWidth, which cannot be called here because it calls ShownLines itself.
  // The two must agree, or lines would break at other places than they are drawn to.
  auto advance = [&](Integer x, Byte c) { return c == '\t' ? (x / FTabWidth + 1) * FTabWidth : x + FCharWidths[c]; };
  Integer p = 0;
  while (true) {
    // One line of the text up to its break (CR LF, LF or a lone CR).
    Integer e = p;
    while (e < n && t[size_t(e)] != '\r' && t[size_t(e)] != '\n') ++e;
    // Wrapped: a line ends after the last blank that fits, or inside a word longer than the line;
    // blanks may hang past the right edge.
    Integer s = p;
    // With a width of 50 and characters of 10, "abc defgh ij" becomes "abc ", "defgh " and "ij".
    // In the first line "e" would reach 60, so the cut goes back to after the blank at 4; in the
    // second the blank reaches 60 but may hang.
    while (width > 0 && s < e) {
      Integer x = 0, i = s, brk = -1;
      while (i < e) {
        Byte c = Byte(t[size_t(i)]);
        Integer nx = advance(x, c);
        // The test i > s lets a line take at least one character even if it is wider than the box;
        // without it the loop would not advance.
        if (c != ' ' && nx > width && i > s) break;
        if (c == ' ') brk = i + 1;
        x = nx;
        ++i;
      }
      if (i >= e) break;
      Integer cut = brk > s ? brk : i;
      FShown.push_back(TShownLine{s, cut - s});
      s = cut;
    }
    FShown.push_back(TShownLine{s, e - s});
    // Leaves after the line that reaches the end of the text. A text ending in a break goes round
    // once more and gets its empty last line, where the caret can stand.
    if (e >= n) break;
    p = e + ((t[size_t(e)] == '\r' && e + 1 < n && t[size_t(e + 1)] == '\n') ? 2 : 1);
  }
  FShownStamp = FStamp;
  FShownWidth = width;
  return FShown;
}

Integer TCustomMemo::LineFromChar(Integer Index) {
  const auto& lines = ShownLines();
  auto it = std::upper_bound(lines.begin(), lines.end(), Index,
                             [](Integer I, const TShownLine& L) { return I < L.Start; });
  return it == lines.begin() ? 0 : Integer(it - lines.begin()) - 1;
}

// Counts whole lines only, but at least 1, so that paging and scrolling still move in a very low
// box. The ShownLines call makes sure FLineHeight is set before the division.
Integer TCustomMemo::VisibleLines() {
  ShownLines();
  return std::max<Integer>(1, TextBox().Height() / FLineHeight);
}

Integer TCustomMemo::WidestLine() {
  Integer w = 0;
  for (const TShownLine& l : ShownLines()) w = std::max(w, RunWidth(l.Start, l.Length));
  return w;
}

TPoint TCustomMemo::PosFromChar(Integer Index) {
  const auto& lines = ShownLines();
  Integer line = LineFromChar(Index);
  const TShownLine& l = lines[size_t(line)];
  TRect box = TextBox();
  // A position within the line break is shown at the end of the line.
  Integer count = std::clamp<Integer>(Index - l.Start, 0, l.Length);
  return TPoint{box.Left - FScrollX + RunWidth(l.Start, count), box.Top + (line - FTopLine) * FLineHeight};
}

Integer TCustomMemo::CharFromPos(TPoint P) {
  const auto& lines = ShownLines();
  TRect box = TextBox();
  Integer dy = P.Y - box.Top;
  // Division rounds toward zero, so -5 / 16 would give the top line; the explicit -1 lets a drag
  // above the box reach the line before, and Select then scrolls to it.
  Integer line = FTopLine + (dy < 0 ? -1 : dy / FLineHeight);
  line = std::clamp<Integer>(line, 0, Integer(lines.size()) - 1);
  const TShownLine& l = lines[size_t(line)];
  Integer x = P.X - (box.Left - FScrollX);
  Integer prev = 0;
  for (Integer i = 1; i <= l.Length; ++i) {
    Integer w = RunWidth(l.Start, i);
    if (x < (prev + w + 1) / 2) return l.Start + i - 1;
    prev = w;
  }
  return l.Start + l.Length;
}

// Moves the view within its limits without touching the caret's index or the scroll information,
// which is left to UpdateScrollInfo.
void TCustomMemo::ScrollTo(Integer TopLine, Integer ScrollX) {
  Integer count = Integer(ShownLines().size());
  TopLine = std::clamp<Integer>(TopLine, 0, std::max<Integer>(0, count - VisibleLines()));
  // The extra 1 leaves room for the caret behind the widest line: 300 pixels of text in a box of
  // 200 scroll up to 101.
  ScrollX = FWordWrap ? 0 : std::clamp<Integer>(ScrollX, 0, std::max<Integer>(0, WidestLine() - TextBox().Width() + 1));
  if (TopLine == FTopLine && ScrollX == FScrollX) return;
  FTopLine = TopLine;
  FScrollX = ScrollX;
  Invalidate();
}

void TCustomMemo::ScrollCaret() {
  Integer caret = CaretIndex();
  Integer line = LineFromChar(caret);
  Integer top = FTopLine, visible = VisibleLines();
  if (line < top) top = line;
  else if (line >= top + visible) top = line - visible + 1;
  Integer sx = FScrollX;
  if (!FWordWrap) {
    const TShownLine& l = ShownLines()[size_t(line)];
    Integer x = RunWidth(l.Start, std::clamp<Integer>(caret - l.Start, 0, l.Length));
    Integer width = std::max<Integer>(1, TextBox().Width());
    if (x < sx) sx = std::max<Integer>(0, x - width / 4);
    else if (x >= sx + width) sx = x - width * 3 / 4;
  }
  // Keep what is in view where it is unless the caret needs it moved.
  Integer count = Integer(ShownLines().size());
  // When text has been deleted the old top may lie too far down; this pulls it back so the box is
  // filled as far as the text allows.
  top = std::clamp<Integer>(top, 0, std::max<Integer>(0, count - visible));
  if (top != FTopLine || sx != FScrollX) {
    FTopLine = top;
    FScrollX = sx;
    Invalidate();
  }
  // Done even when nothing scrolled, because the number of lines or the widest one may have
  // changed.
  UpdateScrollInfo();
  if (HandleAllocated() && Focused()) {
    TPoint p = PosFromChar(caret);
    SetCaretPos(p.X, p.Y);
  }
}

void TCustomMemo::UpdateScrollInfo() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  si.nMin = 0;
  // Windows lets a bar go up to nMax - nPage + 1, which matches the limits in ScrollTo: 20 lines
  // with 5 in view give 19 - 5 + 1 = 15. The horizontal values below work out the same way.
  si.nMax = std::max<Integer>(0, Integer(ShownLines().size()) - 1);
  si.nPage = UINT(VisibleLines());
  si.nPos = FTopLine;
  SetScrollInfo(Handle(), SB_VERT, &si, FALSE);
  si.nMax = std::max<Integer>(0, WidestLine());
  si.nPage = UINT(std::max<Integer>(0, TextBox().Width()));
  si.nPos = FScrollX;
  SetScrollInfo(Handle(), SB_HORZ, &si, FALSE);
}

// Scrolls by a line or a page; other codes give a distance of 0. The caret keeps its index, so its
// place on the screen is set again after the text has moved under it.
void TCustomMemo::ScrollBy(bool Horizontal, TScrollCode Code) {
  if (Horizontal) {
    Integer step = std::max<Integer>(1, FCharWidths[Byte('x')]);
    Integer page = std::max<Integer>(1, TextBox().Width());
    Integer d = Code == scLineUp ? -step : Code == scLineDown ? step : Code == scPageUp ? -page : Code == scPageDown ? page : 0;
    ScrollTo(FTopLine, FScrollX + d);
  } else {
    Integer page = VisibleLines();
    Integer d = Code == scLineUp ? -1 : Code == scLineDown ? 1 : Code == scPageUp ? -page : Code == scPageDown ? page : 0;
    ScrollTo(FTopLine + d, FScrollX);
  }
  UpdateScrollInfo();
  if (HandleAllocated() && Focused()) {
    TPoint p = PosFromChar(CaretIndex());
    SetCaretPos(p.X, p.Y);
  }
}

// X is the column in characters within the shown line and Y is the line, both counted from 0.
TPoint TCustomMemo::GetCaretPos() {
  Integer caret = CaretIndex();
  Integer line = LineFromChar(caret);
  return TPoint{caret - ShownLines()[size_t(line)].Start, line};
}

void TCustomMemo::KeyCommand(Word Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  auto moveTo = [&](Integer Pos) { Select(Shift.Contains(ssShift) ? AnchorIndex() : Pos, Pos); };
  Integer caret = CaretIndex();
  Integer line = LineFromChar(caret);
  const auto& lines = ShownLines();
  const TShownLine& l = lines[size_t(line)];
  switch (Key) {
    case VK_HOME:
      FWantX = -1;
      moveTo(ctrl ? 0 : l.Start);
      return;
    case VK_END:
      FWantX = -1;
      moveTo(ctrl ? Integer(FText.size()) : l.Start + l.Length);
      return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // The same column in pixels on the line above or below, as far as that line reaches.
      if (ctrl && (Key == VK_UP || Key == VK_DOWN)) {
        // Scrolls the view and leaves the caret where it is in the text.
        ScrollBy(false, Key == VK_UP ? scLineUp : scLineDown);
        return;
      }
      Integer step = (Key == VK_PRIOR || Key == VK_NEXT) ? VisibleLines() : 1;
      Integer target = line + ((Key == VK_DOWN || Key == VK_NEXT) ? step : -step);
      target = std::clamp<Integer>(target, 0, Integer(lines.size()) - 1);
      if (FWantX < 0) FWantX = RunWidth(l.Start, std::clamp<Integer>(caret - l.Start, 0, l.Length));
      Integer want = FWantX;
      if (target != line || step > 1) {
        // Page keys move what is in view by the same amount.
        if (step > 1) ScrollTo(FTopLine + (target - line), FScrollX);
        TRect box = TextBox();
        Integer pos = CharFromPos(TPoint{box.Left - FScrollX + want, box.Top + (target - FTopLine) * FLineHeight});
        moveTo(pos);
        FWantX = want;
      }
      return;
    }
  }
  FWantX = -1;
  inherited::KeyCommand(Key, Shift);
}

void TCustomMemo::PaintWindow(HDC DC) {
  PaintOnCanvas(FCanvas, DC, [&] {
    TCanvas* c = FCanvas;
    DrawEditFrame(c, GetClientRect(), FBorderStyle == bsSingle, FEnabled ? FColor : clBtnFace);
    const auto& lines = ShownLines();
    TRect box = TextBox();
    c->SetFont(GetFont());
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    c->RequiredState(csHandleValid | csFontValid | csBrushValid);
    HDC dc = c->GetHandle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
    SetBkMode(dc, TRANSPARENT);
    const bool showSel = FSelLength > 0 && (Focused() || !FHideSelection);
    const Integer x0 = box.Left - FScrollX;
    // A run of the text at x, tab by tab.
    auto run = [&](Integer Start, Integer Count, Integer Y) {
      // Tabs are not drawn; each piece between them is placed at the width RunWidth gives from the
      // start of the line, which keeps the drawing in step with hit testing.
      Integer i = Start, end = Start + Count;
      while (i < end) {
        Integer j = i;
        while (j < end && FText[size_t(j)] != '\t') ++j;
        if (j > i) TextOut(dc, x0 + RunWidth(Start, i - Start), Y, FText.c_str() + i, int(j - i));
        i = j + 1;
      }
    };
    for (Integer i = FTopLine, y = box.Top; i < Integer(lines.size()) && y < box.Bottom; ++i, y += FLineHeight) {
      const TShownLine& l = lines[size_t(i)];
      run(l.Start, l.Length, y);
      // The part of the selection on this line. Selecting 3 to 12 over lines starting at 0, 4 and
      // 10 gives 3 to 4, 4 to 10 and 10 to 12; a line outside it gets a >= b and is skipped.
      Integer a = std::max(FSelStart, l.Start), b = std::min(FSelStart + FSelLength, l.Start + l.Length);
      if (showSel && a < b) {
        TRect hl(x0 + RunWidth(l.Start, a - l.Start), y, x0 + RunWidth(l.Start, b - l.Start), y + FLineHeight);
        c->GetBrush()->SetColor(clHighlight);
        c->FillRect(hl);
        SetBkMode(dc, TRANSPARENT);  // the canvas made the brush's colour the text background
        int inner = SaveDC(dc);
        IntersectClipRect(dc, hl.Left, hl.Top, hl.Right, hl.Bottom);
        SetTextColor(dc, ColorToRGB(clHighlightText));
        // Draws the whole line again, clipped to the highlight, so every letter falls exactly
        // where it was drawn before, even with tabs in the line.
        run(l.Start, l.Length, y);
        RestoreDC(dc, inner);
      }
    }
    // The clipping must go before the bars are drawn, since they lie outside the text box.
    RestoreDC(dc, saved);
    for (bool h : {false, true}) {
      TRect r = ScrollBarRect(h);
      if (IsRectEmpty(r)) continue;
      vyx_controls::TScrollBarLook look;
      look.R = r;
      look.Horizontal = h;
      look.Max = h ? WidestLine() : std::max<Integer>(0, Integer(lines.size()) - 1);
      look.Page = h ? box.Width() : VisibleLines();
      look.Pos = h ? FScrollX : FTopLine;
      look.Enabled = FEnabled;
      look.Paint(c);
    }
    if (FScrollBars == ssBoth) {
      TRect corner(ScrollBarRect(false).Left, ScrollBarRect(true).Top, ScrollBarRect(false).Right, ScrollBarRect(true).Bottom);
      c->GetBrush()->SetColor(clBtnFace);
      c->FillRect(corner);
    }
  });
}

void TCustomMemo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: {
      auto& m = MessageAs<TWMMouse>(Message);
      TPoint p{m.XPos(), m.YPos()};
      for (bool h : {false, true}) {
        TRect r = ScrollBarRect(h);
        if (IsRectEmpty(r) || !PtInRect(r, p)) continue;
        vyx_controls::TScrollBarLook look;
        look.R = r;
        look.Horizontal = h;
        // Range, page and position are filled in as in PaintWindow, so that a press is tested
        // against the bar as it was drawn.
        look.Max = h ? WidestLine() : std::max<Integer>(0, Integer(ShownLines().size()) - 1);
        look.Page = h ? TextBox().Width() : VisibleLines();
        look.Pos = h ? FScrollX : FTopLine;
        TScrollCode code = look.HitTest(p);
        if (code != scEndScroll) ScrollBy(h, code);
        if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
        // A press on a bar does not reach the inherited handler, so it neither moves the caret nor
        // starts a drag selection.
        return;
      }
      break;
    }
    case WM_MOUSEWHEEL: {
      // The wheel distance is signed, and SHORT brings the sign back from the unsigned high word.
      // Its size is not used: each message scrolls 3 lines.
      auto delta = SHORT(HIWORD(Message.WParam));
      for (int i = 0; i < 3; ++i) ScrollBy(false, delta > 0 ? scLineUp : scLineDown);
      Message.Result = 0;
      return;
    }
    case WM_SIZE:
      // The inherited handling comes first, so that ScrollCaret works with the new size;
      // ShownLines notices a changed wrap width by itself.
      inherited::Dispatch(Message);
      ScrollCaret();
      return;
    case CM_FONTCHANGED:
      // Measured again on next use: a new font may get the handle value of the old one.
      FShownFont = nullptr;
      FShownStamp = -1;
      inherited::Dispatch(Message);
      ScrollCaret();
      return;
    case EM_GETLINECOUNT: Message.Result = LRESULT(ShownLines().size()); return;
    case EM_LINEFROMCHAR: {
      // -1: the line of the selection's start, or the caret's when nothing is selected.
      Integer i = Integer(intptr_t(Message.WParam));
      Message.Result = LineFromChar(i < 0 ? (FSelLength ? FSelStart : CaretIndex()) : i);
      return;
    }
    case EM_LINEINDEX: {
      Integer line = Integer(intptr_t(Message.WParam));
      if (line < 0) line = LineFromChar(CaretIndex());
      const auto& lines = ShownLines();
      // A line past the last one gives -1; a negative one has already been replaced by the caret's
      // line.
      Message.Result = line < Integer(lines.size()) ? LRESULT(lines[size_t(line)].Start) : LRESULT(-1);
      return;
    }
    case EM_LINELENGTH: {
      // The parameter is a character index, not a line number; the result is the length of the
      // line that holds it, without its break.
      Integer i = Integer(intptr_t(Message.WParam));
      Message.Result = ShownLines()[size_t(LineFromChar(i < 0 ? CaretIndex() : i))].Length;
      return;
    }
    case EM_GETFIRSTVISIBLELINE: Message.Result = FTopLine; return;
    case EM_SCROLLCARET:
      ScrollCaret();
      Message.Result = 1;
      return;
    case EM_LINESCROLL:
      // LParam counts lines and WParam characters; the latter become pixels by the width of "x",
      // the same step ScrollBy uses.
      ScrollTo(FTopLine + Integer(Message.LParam), FScrollX + Integer(intptr_t(Message.WParam)) * FCharWidths[Byte('x')]);
      UpdateScrollInfo();
      Message.Result = 1;
      return;
    case EM_POSFROMCHAR: {
      TPoint p = PosFromChar(Integer(Message.WParam));
      Message.Result = LRESULT(MAKELONG(Word(p.X), Word(p.Y)));
      return;
    }
    case EM_CHARFROMPOS: {
      // SHORT keeps points left of or above the window negative, so they reach the clamping in
      // CharFromPos instead of turning into large positive values.
      Integer i = CharFromPos(TPoint{SHORT(LOWORD(Message.LParam)), SHORT(HIWORD(Message.LParam))});
      Message.Result = LRESULT(MAKELONG(Word(i), Word(LineFromChar(i))));
      return;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      Word code = LOWORD(Message.WParam);
      // The left and right codes have the same values as up and down, so one mapping serves both
      // bars. The other codes become scEndScroll and are ignored.
      TScrollCode c = code == SB_LINEUP ? scLineUp : code == SB_LINEDOWN ? scLineDown : code == SB_PAGEUP ? scPageUp
                     : code == SB_PAGEDOWN ? scPageDown : scEndScroll;
      if (c != scEndScroll) ScrollBy(Message.Msg == WM_HSCROLL, c);
      Message.Result = 0;
      return;
    }
  }
  inherited::Dispatch(Message);
}
