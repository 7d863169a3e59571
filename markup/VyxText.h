// The document tree: the node base with its measurement cache, the owning container (also the root of
// every parsed document), the link leaf, the parse callbacks and "~~" variables, and the layout nodes
// (styled text runs, paragraphs with word wrap and alignment, rules and line breaks).
//
// A root belongs to the caller of the parse; every other node belongs to its container.
#pragma once

#include <vector>

#include "Classes.h"
#include "Graphics.h"

class TControl;     // the controls library; only pointers cross this unit
class TWinControl;
class TVyxWriter;
class TVyxParsedTextList;

enum TVyxParaAlign { paLeft, paRight, paCenter, paJustify };
// Vertical alignment of tables and cells; here because the container places child tables by it.
enum TVyxVAlign { vaTop, vaMiddle, vaBottom, vaNone };
enum TVyxSubscriptStyle { ssNone, ssSubscript, ssSuperscript };
enum TVyxTextStyle { tsNormal, tsSunken, tsRaised, tsPColorSunken, tsPColorRaised };

using TVyxGraphicErrorEvent =
    TEvent<void(TObject* Sender, TPicture* aPicture, const String& aFileName, Integer aImageIndex)>;
using TVyxGetVariableEvent = TEvent<String(TObject* Sender, const String& aVarName)>;
using TVyxEmbdControlEvent = TEvent<void(TObject* Sender, TControl* AControl, const String& AName)>;
using TVyxRepeatEvent = TEvent<void(TObject* Sender, Integer aNumber)>;

// True when S begins with exactly "~~".
Boolean IsVariable(const String& S);
// The callback's answer for S without its "~~", upper-cased; "" when the callback is unassigned.
String GetVariable(TObject* Sender, const String& S, TVyxGetVariableEvent OnGetVariable);

// Every node class declares VYX_CLASS and VYX_IMPLEMENT_CLASS and a constructor from its parent:
// Clone builds the node's own class through that factory, then each class copies its fields.
class TVyxBaseText : public TObject {
  VYX_CLASS(TVyxBaseText, TObject)
  // Clone builds the same class through the class factory with the parent as argument.
  using TCtorArg = TVyxParsedTextList;

  explicit TVyxBaseText(TVyxParsedTextList* Parent);

  virtual Boolean NeedReCalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                       Boolean WordWrap);
  // Sets FClientWidth and FClientHeight; raises EAbstractError in classes that leave it abstract.
  virtual void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap);
  virtual void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
                      Boolean AutoSize, Boolean WordWrap, Boolean White);
  virtual TVyxBaseText* CheckMousePos(const TPoint& Point, TCanvas* Canvas, const TRect& Rect, TFont* Font,
                                      Boolean AutoSize, Boolean WordWrap);
  // A new node of the same class with the same parent; the caller owns it.
  virtual TVyxBaseText* Clone();
  virtual void ApplyVariables(TVyxGetVariableEvent OnGetVariable);
  virtual void Store(TVyxWriter* Writer);

  // Measures when the cache says so; the only way to learn a node's size.
  TRect GetClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap);
  // Takes the node out of its parent's list and frees it.
  void Chop();

  // Where a container places this child vertically; tables answer their own alignment.
  virtual TVyxVAlign GetVAlignInContainer() const { return vaTop; }

  const TPoint& GetPosInParent() const { return FPosInParent; }
  void SetPosInParent(const TPoint& Value) { FPosInParent = Value; }
  TVyxParsedTextList* GetParent() const { return FParent; }
  void SetParent(TVyxParsedTextList* Value) { FParent = Value; }
  TWinControl* GetParentControl() const { return FParentControl; }
  void SetParentControl(TWinControl* Value) { FParentControl = Value; }
  TControl* GetOwnerControl() const { return FOwnerControl; }
  void SetOwnerControl(TControl* Value) { FOwnerControl = Value; }
  Integer GetClientWidth() const { return FClientWidth; }
  Integer GetClientHeight() const { return FClientHeight; }

 protected:
  // The font this node measures with, which keys the measurement cache: the host's font for most
  // nodes, the run's own font for text runs.
  virtual void GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style);

  TPoint FPosInParent;
  TVyxParsedTextList* FParent = nullptr;
  TWinControl* FParentControl = nullptr;
  TControl* FOwnerControl = nullptr;
  Boolean FPrevAutoSize = false;
  Boolean FPrevWordWrap = false;
  String FPrevFontName;
  Integer FPrevFontSize = 0;
  TFontStyles FPrevFontStyle;
  Boolean FMeasured = false;  // a fresh node is measured once whatever its key says
  Integer FClientWidth = 0;
  Integer FClientHeight = 0;
};

class TVyxParsedTextList : public TVyxBaseText {
  VYX_CLASS(TVyxParsedTextList, TVyxBaseText)
  explicit TVyxParsedTextList(TVyxParsedTextList* Parent);
  ~TVyxParsedTextList() override;

  Boolean NeedReCalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                               Boolean WordWrap) override;
  void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap) override;
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap, Boolean White) override;
  TVyxBaseText* CheckMousePos(const TPoint& Point, TCanvas* Canvas, const TRect& Rect, TFont* Font,
                              Boolean AutoSize, Boolean WordWrap) override;
  TVyxBaseText* Clone() override;
  void ApplyVariables(TVyxGetVariableEvent OnGetVariable) override;
  void Store(TVyxWriter* Writer) override;

  // Frees every child, first to last.
  void Clear();
  // Both take ownership of Node and return it; neither sets Node's parent.
  TVyxBaseText* AddSubitem(TVyxBaseText* Node);
  TVyxBaseText* InsertSubItem(Integer Index, TVyxBaseText* Node);
  // Index errors raise EListError. Writing replaces the pointer without freeing the old child.
  TVyxBaseText* GetSubItem(Integer Index) const;
  void SetSubitem(Integer Index, TVyxBaseText* Value);
  Integer GetCount() const { return Integer(FTextList.size()); }
  Integer Count() const { return GetCount(); }
  TVyxBaseText* SubItem(Integer Index) const { return GetSubItem(Index); }

 protected:
  friend class TVyxBaseText;  // Chop takes a node out of its parent's list
  void CheckIndex(Integer Index) const;
  std::vector<TVyxBaseText*> FTextList;
};

class TVyxPieceOfText : public TVyxBaseText {
  VYX_CLASS(TVyxPieceOfText, TVyxBaseText)
  explicit TVyxPieceOfText(TVyxParsedTextList* Parent) : TVyxBaseText(Parent) {}

  TVyxBaseText* Clone() override;
  void ApplyVariables(TVyxGetVariableEvent OnGetVariable) override;

  Boolean GetLink() const { return FLink; }
  void SetLink(Boolean Value) { FLink = Value; }
  const String& GetHREF() const { return FHREF; }
  void SetHREF(const String& Value) { FHREF = Value; }

 protected:
  Boolean FLink = false;
  String FHREF;
};

// One styled run of text; readers make one run per word with its trailing blank.
class TVyxText : public TVyxPieceOfText {
  VYX_CLASS(TVyxText, TVyxPieceOfText)
  explicit TVyxText(TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent) {}
  TVyxText(const String& Text, TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent), FText(Text) {}

  void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap) override;
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap, Boolean White) override;
  TVyxBaseText* Clone() override;
  void ApplyVariables(TVyxGetVariableEvent OnGetVariable) override;
  void Store(TVyxWriter* Writer) override;
  virtual String GetText() const { return FText; }

  // True when every character of S is a blank, also for "".
  static Boolean IsEmpty(const String& S);

  String Text() const { return GetText(); }
  TVyxSubscriptStyle GetSubscriptStyle() const { return FSubscriptStyle; }
  void SetSubscriptStyle(TVyxSubscriptStyle Value) { FSubscriptStyle = Value; }
  const String& GetFontFace() const { return FFontFace; }
  void SetFontFace(const String& Value) { FFontFace = Value; }
  TColor GetFontColor() const { return FFontColor; }
  void SetFontColor(TColor Value) { FFontColor = Value; }
  TColor GetShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value) { FShadowColor = Value; }
  Byte GetShadowDepth() const { return FShadowDepth; }
  void SetShadowDepth(Byte Value) { FShadowDepth = Value; }
  TColor GetLightColor() const { return FLightColor; }
  void SetLightColor(TColor Value) { FLightColor = Value; }
  Byte GetLightDepth() const { return FLightDepth; }
  void SetLightDepth(Byte Value) { FLightDepth = Value; }
  TVyxTextStyle GetTextStyle() const { return FTextStyle; }
  void SetTextStyle(TVyxTextStyle Value) { FTextStyle = Value; }
  const String& GetFontSize() const { return FFontSize; }
  void SetFontSize(const String& Value) { FFontSize = Value; }
  const String& GetBaseFontSize() const { return FBaseFontSize; }
  void SetBaseFontSize(const String& Value) { FBaseFontSize = Value; }
  TFontStyles GetFontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }

  // Puts the run's font on Canvas.Font: the host's font with the run's face, style, colour and size.
  void ApplyFont(TCanvas* Canvas, TFont* Font) const;

 protected:
  void GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style) override;
  // The point size FontSize asks for; false (keep the host's size) when it is empty, not a number or
  // out of range, so that document values never raise while painting.
  Boolean RunFontSize(Integer& Size) const;

  String FText;
  TVyxSubscriptStyle FSubscriptStyle = ssNone;
  String FFontFace;
  TColor FFontColor = clDefault;
  TColor FShadowColor = clBtnShadow;
  Byte FShadowDepth = 1;
  TColor FLightColor = clBtnHighlight;
  Byte FLightDepth = 1;
  TVyxTextStyle FTextStyle = tsNormal;
  String FFontSize;
  String FBaseFontSize;
  TFontStyles FFontStyle;
};

// A horizontal rule: the full width of the area, 8 pixels high.
class TVyxLine : public TVyxPieceOfText {
  VYX_CLASS(TVyxLine, TVyxPieceOfText)
  explicit TVyxLine(TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent) {}
  Boolean NeedReCalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) override { return true; }
  void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap) override;
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap, Boolean White) override;
  void Store(TVyxWriter* Writer) override;
};

// A forced line break inside a paragraph; measures 0 x 0 and paints nothing.
class TVyxLineBreak : public TVyxPieceOfText {
  VYX_CLASS(TVyxLineBreak, TVyxPieceOfText)
  explicit TVyxLineBreak(TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent) {}
  Boolean NeedReCalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) override { return true; }
  void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap) override;
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap, Boolean White) override;
  void Store(TVyxWriter* Writer) override;
};

// Flows its children into lines, breaking between children only.
class TVyxParagraph : public TVyxParsedTextList {
  VYX_CLASS(TVyxParagraph, TVyxParsedTextList)
  explicit TVyxParagraph(TVyxParsedTextList* Parent) : TVyxParsedTextList(Parent) {}
  TVyxParagraph(TVyxParsedTextList* Parent, const String& AlignTxt);

  void CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap) override;
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap, Boolean White) override;
  TVyxBaseText* Clone() override;
  void ApplyVariables(TVyxGetVariableEvent OnGetVariable) override;
  void Store(TVyxWriter* Writer) override;

  const String& GetAlignTxt() const { return FAlign; }
  void SetAlignTxt(const String& Value) { FAlign = Value; }
  // Raises Exception "Unresolved variable<text>" while AlignTxt is still a variable.
  TVyxParaAlign GetAlign() const;
  TVyxParaAlign Align() const { return GetAlign(); }

 protected:
  // The alignment layout uses: as GetAlign, but an unresolved variable lays out as left.
  TVyxParaAlign LayoutAlign() const;
  String FAlign;
};
