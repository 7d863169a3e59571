// StdCtrls: labels, buttons, edits, memos, check boxes, radio buttons, group boxes, list boxes,
// combo boxes and scroll bars, drawn with the classic Windows look.
//
// There are no system control classes behind them: each control keeps its own state, paints it
// and handles the mouse and keyboard itself (an edit keeps its text, caret and selection).
#pragma once

#include "Controls.h"

// ---- Labels ----

class TCustomLabel : public TGraphicControl {
  VYX_CLASS(TCustomLabel, TGraphicControl)
  VYX_PUBLISHED(TCustomLabel)
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout GetLayout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool GetTransparent() const { return !FControlStyle.Contains(csOpaque); }
  void SetTransparent(bool Value);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool GetShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  TWinControl* GetFocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void SetAutoSize(bool Value) override;
  // The DrawText flags the label paints with.
  UINT TextFlags() const;
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void TextChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Draws the caption in Rect with Flags (DT_CALCRECT: measures only).
  virtual void DoDrawText(TRect& Rect, UINT Flags);

 private:
  bool GetAutoSizeProp() const { return FAutoSize; }
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  VYX_CLASS(TLabel, TCustomLabel)
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---- Buttons ----

class TButtonControl : public TWinControl {
  VYX_CLASS(TButtonControl, TWinControl)
  explicit TButtonControl(TComponent* AOwner);
  bool GetChecked() const { return GetCheckedValue(); }
  void SetChecked(bool Value) { SetCheckedValue(Value); }

 protected:
  virtual bool GetCheckedValue() const { return false; }
  virtual void SetCheckedValue(bool) {}
};

class TButton : public TButtonControl {
  VYX_CLASS(TButton, TButtonControl)
  VYX_PUBLISHED(TButton)
  explicit TButton(TComponent* AOwner);
  // Sets the form's ModalResult first (when this button has one), then OnClick.
  void Click() override;
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value);
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool GetPressed() const { return FPressed; }
  void Dispatch(TMessage& Message) override;
  void DrawFace(TCanvas* Canvas, TRect R) { DrawButtonFace(Canvas, R); }

 protected:
  void PaintWindow(HDC DC) override;
  virtual void DrawButtonFace(TCanvas* Canvas, TRect R);
  void CreateParams(TCreateParams& Params) override;
  TCanvas* FButtonCanvas;

 public:
  ~TButton() override;

 private:
  void SetPressed(bool Value);
  bool FDefault = false;
  bool FCancel = false;
  bool FPressed = false;
  bool FSpaceDown = false;
  TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
VYX_ENUM_INFO(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class TCustomCheckBox : public TButtonControl {
  VYX_CLASS(TCustomCheckBox, TButtonControl)
  VYX_PUBLISHED(TCustomCheckBox)
  explicit TCustomCheckBox(TComponent* AOwner);
  ~TCustomCheckBox() override;
  TCheckBoxState GetState() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool GetAllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TLeftRight GetAlignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  // The next state a click gives: unchecked, checked (grayed between them when allowed).
  virtual void Toggle();
  void Dispatch(TMessage& Message) override;

 protected:
  bool GetCheckedValue() const override { return FState == cbChecked; }
  void SetCheckedValue(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  void PaintWindow(HDC DC) override;
  virtual void DrawMark(TCanvas* Canvas, const TRect& Box);
  TCanvas* FCanvas;
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TLeftRight FAlignment = lrRightJustify;
  bool FPressed = false;

 private:
  bool GetCheckedProp() const { return FState == cbChecked; }
  void SetCheckedProp(bool Value) { SetCheckedValue(Value); }
  bool IsCheckedStored() const { return FState != cbGrayed; }
};

class TCheckBox : public TCustomCheckBox {
  VYX_CLASS(TCheckBox, TCustomCheckBox)
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TCustomCheckBox {
  VYX_CLASS(TRadioButton, TCustomCheckBox)
  explicit TRadioButton(TComponent* AOwner);
  // Checking one unchecks the other radio buttons of the same parent.
  void Toggle() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void SetCheckedValue(bool Value) override;
  void DrawMark(TCanvas* Canvas, const TRect& Box) override;
};

// ---- Group box ----

class TCustomGroupBox : public TCustomControl {
  VYX_CLASS(TCustomGroupBox, TCustomControl)
  VYX_PUBLISHED(TCustomGroupBox)
  explicit TCustomGroupBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

 protected:
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  VYX_CLASS(TGroupBox, TCustomGroupBox)
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- Edits ----

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
VYX_ENUM_INFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

class TCustomEdit : public TWinControl {
  VYX_CLASS(TCustomEdit, TWinControl)
  VYX_PUBLISHED(TCustomEdit)
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  String GetTextProp() { return GetText(); }
  void SetTextProp(const String& Value);
  Integer GetSelStart() const { return FSelStart; }
  void SetSelStart(Integer Value);
  Integer GetSelLength() const { return FSelLength; }
  void SetSelLength(Integer Value);
  String GetSelText();
  void SetSelText(const String& Value);  // replaces the selection, as typing would
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  void Clear() { SetTextProp(""); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // One level of undo, as the Windows edit keeps it: the text before the last change the user made;
  // undoing again brings the change back.
  bool GetCanUndo() const { return FCanUndo; }
  void Undo();
  void ClearUndo() { FCanUndo = false; }
  Integer GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  Char GetPasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  TEditCharCase GetCharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool GetAutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool GetHideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }

  TNotifyEvent OnChange;
  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Change();
  void TextChanged() override;
  void PaintWindow(HDC DC) override;
  // The text as shown (password characters).
  String DisplayText();
  virtual void InsertText(const String& S);
  virtual void KeyCommand(Word Key, TShiftState Shift);
  virtual bool IsMultiLine() const { return false; }
  bool WantsKey(Word Key) override;
  void CreateParams(TCreateParams& Params) override;
  void ReplaceText(const String& NewText, Integer NewSelStart);
  String ApplyCharCase(const String& S) const;
  TRect TextArea();
  // The selection from its fixed end to the caret (either way round), then the caret shown there.
  void Select(Integer Anchor, Integer Caret);
  Integer CaretIndex() const { return FCaretAtStart ? FSelStart : FSelStart + FSelLength; }
  Integer AnchorIndex() const { return FCaretAtStart ? FSelStart + FSelLength : FSelStart; }
  // Where the character at Index starts, in client coordinates of the text as shown (scrolled).
  virtual TPoint PosFromChar(Integer Index);
  // The character boundary nearest to a client point.
  virtual Integer CharFromPos(TPoint P);
  // Scrolls the text so that the caret shows, and moves the system caret there when focused.
  virtual void ScrollCaret();
  // Width in pixels of the first Count characters of S in the control's font.
  Integer TextExtent(const String& S, Integer Count);
  Integer LineHeight();
  // The word around Index (letters, digits and '_'), as a selection.
  void SelectWordAt(Integer Index);

  TCanvas* FCanvas;
  Integer FSelStart = 0;  // 0-based start of the selection
  Integer FSelLength = 0;
  bool FCaretAtStart = false;  // the caret is at the selection's start (Shift+Left, a drag leftwards)
  Integer FScrollX = 0;        // pixels of text scrolled out on the left
  bool FMouseSelecting = false;
  bool FCanUndo = false;
  String FUndoText;
  Integer FUndoSelStart = 0, FUndoSelLength = 0;
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  Char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FModified = false;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FInChange = false;
};

class TEdit : public TCustomEdit {
  VYX_CLASS(TEdit, TCustomEdit)
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
VYX_ENUM_INFO(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
              scEndScroll)
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
VYX_ENUM_INFO(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

class TCustomMemo;

// A memo's lines: the lines it shows, read from and written into its text, so that with WordWrap
// a long line counts as the lines it wraps into (the text itself keeps no soft breaks). Objects are
// not kept.
class TMemoStrings : public TStrings {
  VYX_CLASS(TMemoStrings, TStrings)
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}
  void Assign(TPersistent* Source) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  String Get(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  Integer GetCount() const override;
  String GetTextStr() const override;
  void SetTextStr(const String& Value) override;

 protected:
  // A form stores the text's own lines, never the wrapped ones, and reads them back as one text.
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadLines(TReader* Reader);
  void WriteLines(TWriter* Writer);
  TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
  VYX_CLASS(TCustomMemo, TCustomEdit)
  VYX_PUBLISHED(TCustomMemo)
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  // The lines of the text; changing them changes the text and the other way round.
  TStrings* GetLines() const { return FLines; }
  void SetLines(TStrings* Value);
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  // Line and column of the caret (0-based), in the lines as shown: with WordWrap a long line is
  // several.
  TPoint GetCaretPos();
  void Dispatch(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  bool IsMultiLine() const override { return true; }
  bool WantsKey(Word Key) override;
  void KeyCommand(Word Key, TShiftState Shift) override;
  void TextChanged() override;
  TPoint PosFromChar(Integer Index) override;
  Integer CharFromPos(TPoint P) override;
  void ScrollCaret() override;

 private:
  friend class TMemoStrings;
  // A line as shown: where it starts in the text and how many characters it has (no line break).
  struct TShownLine {
    Integer Start = 0, Length = 0;
  };
  const std::vector<TShownLine>& ShownLines();
  Integer LineFromChar(Integer Index);
  // Width of Count characters from Start, tabs to every eighth average character width.
  Integer RunWidth(Integer Start, Integer Count);
  TRect TextBox();  // the text area, without the scroll bars
  TRect ScrollBarRect(bool Horizontal);
  Integer VisibleLines();
  Integer WidestLine();
  void ScrollTo(Integer TopLine, Integer ScrollX);
  void ScrollBy(bool Horizontal, TScrollCode Code);
  void UpdateScrollInfo();

  TStrings* FLines;
  std::vector<TShownLine> FShown;
  Integer FShownStamp = -1, FStamp = 0;  // FStamp changes with the text and the wrap settings
  Integer FShownWidth = -1;
  HFONT FShownFont = nullptr;
  Integer FCharWidths[256] = {};
  Integer FTabWidth = 0, FLineHeight = 0;
  Integer FTopLine = 0;
  Integer FWantX = -1;  // the column in pixels that Up and Down keep, once they start
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
  VYX_CLASS(TMemo, TCustomMemo)
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---- List box ----

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
VYX_ENUM_INFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
enum TOwnerDrawStateFlag {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
VYX_ENUM_INFO(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
              odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
VYX_SET_INFO(TOwnerDrawState, TOwnerDrawStateFlag)
using TDrawItemEvent = TEvent<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
VYX_EVENT_INFO(TDrawItemEvent, "Control", "Index", "Rect", "State")
using TMeasureItemEvent = TEvent<void(TWinControl* Control, Integer Index, Integer& Height)>;
VYX_EVENT_INFO(TMeasureItemEvent, "Control", "Index", "Height")

class TCustomListBox : public TWinControl {
  VYX_CLASS(TCustomListBox, TWinControl)
  VYX_PUBLISHED(TCustomListBox)
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  TStrings* GetItems() const { return FItems; }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  Integer GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  Integer GetItemHeight();
  void SetItemHeight(Integer Value);
  TListBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  bool GetMultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  Integer GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  bool GetSelected(Integer Index) const;
  void SetSelected(Integer Index, bool Value);
  Integer GetSelCount() const;
  Integer GetCount() const { return FItems->GetCount(); }
  // The item at P (client coordinates); -1 outside the items (Existing) or the nearest one.
  Integer ItemAtPos(const TPoint& P, bool Existing);
  TRect ItemRect(Integer Index);
  void Clear() { FItems->Clear(); }
  TCanvas* GetCanvas() const { return FCanvas; }
  TCanvas* Canvas() const { return FCanvas; }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void Dispatch(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  bool WantsKey(Word Key) override;
  void ItemsChanged(TObject* Sender);
  void ScrollIntoView(Integer Index);
  Integer VisibleRows();

  TCanvas* FCanvas;
  TStrings* FItems;
  Integer FItemIndex = -1;
  Integer FItemHeight = 0;  // 0: from the font
  TListBoxStyle FStyle = lbStandard;
  bool FMultiSelect = false;
  bool FSorted = false;
  Integer FTopIndex = 0;
  std::vector<bool> FSelected;
};

class TListBox : public TCustomListBox {
  VYX_CLASS(TListBox, TCustomListBox)
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---- Combo box ----

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
VYX_ENUM_INFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox;

// The drop-down list of a combo box: a top-level popup window under (or above) the box that takes
// no activation and holds the mouse while it is open, so that a click outside closes it.
class TVyxComboList : public TCustomControl {
  VYX_CLASS(TVyxComboList, TCustomControl)
  explicit TVyxComboList(TCustomComboBox* Combo);
  Integer GetHotIndex() const { return FHot; }
  void SetHotIndex(Integer Value);  // scrolled into view
  Integer GetTopIndex() const { return FTop; }
  // The item at a client point, or -1.
  Integer ItemAtPos(TPoint P);
  TRect ItemRect(Integer Index);  // client coordinates; empty when not in view
  Integer VisibleRows();
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

 private:
  friend class TCustomComboBox;
  TRect ItemsRect();
  TRect ScrollBarRect();
  bool HasScrollBar();
  void ScrollTo(Integer Top);

  TCustomComboBox* FCombo;
  Integer FHot = -1, FTop = 0;
};

class TCustomComboBox : public TWinControl {
  VYX_CLASS(TCustomComboBox, TWinControl)
  VYX_PUBLISHED(TCustomComboBox)
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  TStrings* GetItems() const { return FItems; }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  Integer GetItemIndex() const { return FItemIndex; }
  // Also sets the text to the item (or empties it for -1); fires no OnChange, as in Windows.
  void SetItemIndex(Integer Value);
  String GetTextProp() { return GetText(); }
  // A drop-down list only takes the text of one of its items.
  void SetTextProp(const String& Value);
  TComboBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  Integer GetDropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool GetDroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value);
  Integer GetItemHeight();
  void Clear();

  // The list while it is open, else nullptr.
  TVyxComboList* GetListWindow() const { return FDroppedDown ? FList : nullptr; }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  // Owner-drawn styles: the items of the list and the box's own item (odComboBoxEdit), drawn on the
  // box's canvas given the DC of what is painted.
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void Dispatch(TMessage& Message) override;

 protected:
  friend class TVyxComboList;
  virtual void Change();
  virtual void Select();
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  Integer ItemHeightOf(Integer Index);
  // Closes the list; Pick takes its highlighted item as the user's choice.
  void CloseUp(bool Pick);
  bool IsOwnerDraw() const { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
  bool IsListStyle() const { return FStyle != csDropDown && FStyle != csSimple; }
  // The height of the edit part: the whole box but in the simple style, whose list is below it.
  Integer EditHeight();
  void PlaceSimpleList();
  void PaintWindow(HDC DC) override;
  bool WantsKey(Word Key) override;
  void ItemsChanged(TObject* Sender);
  // The user picked an item: index, text, OnSelect and OnChange.
  void PickItem(Integer Index);

  TCanvas* FCanvas;
  TStrings* FItems;
  Integer FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  Integer FDropDownCount = 8;
  bool FSorted = false;
  bool FDroppedDown = false;
  TVyxComboList* FList = nullptr;  // owned as a component of the box
};

class TComboBox : public TCustomComboBox {
  VYX_CLASS(TComboBox, TCustomComboBox)
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- Scroll bar ----

enum TScrollBarKind { sbHorizontal, sbVertical };
VYX_ENUM_INFO(TScrollBarKind, sbHorizontal, sbVertical)
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;
VYX_EVENT_INFO(TScrollEvent, "Sender", "ScrollCode", "ScrollPos")

namespace vyx_controls {
struct TScrollBarLook;
}

class TScrollBar : public TWinControl {
  VYX_CLASS(TScrollBar, TWinControl)
  VYX_PUBLISHED(TScrollBar)
  explicit TScrollBar(TComponent* AOwner);
  ~TScrollBar() override;
  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer GetMin() const { return FMin; }
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  Integer GetMax() const { return FMax; }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  Integer GetPageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  Integer GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  // Raises EInvalidOperation "Scroll bar property out of range" when Min > Max; the position is cut
  // to the range.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);
  // What a click on an arrow or the track does.
  void Scroll(TScrollCode Code);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  void Dispatch(TMessage& Message) override;

 protected:
  void PaintWindow(HDC DC) override;
  bool WantsKey(Word Key) override;
  TRect ThumbRect();
  vyx_controls::TScrollBarLook Look();

 private:
  TCanvas* FCanvas;
  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
};

// Classic drawing helpers the controls share.
// A 3-D frame of Width lines: top and left in TopColor, bottom and right in BottomColor; Rect
// shrinks by what was drawn.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);
// A classic push button face (raised, or sunken when pressed) filling R.
void VyxDrawButtonFace(TCanvas* Canvas, const TRect& R, bool Pressed, bool IsDefault, bool Focused);
