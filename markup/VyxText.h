// The document tree: the node base with its measurement cache, the owning container (also the root of
// every parsed document), the link leaf, the parse callbacks and "~~" variables, and the layout nodes
// (styled text runs, paragraphs with word wrap and alignment, rules and line breaks).
//
// A root belongs to the caller of the parse; every other node belongs to its container.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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

// A string held in 16 bytes: up to 15 bytes inside the object, longer ones on the heap. A document
// holds one per word, and most words are short.
class TVyxShortString {
 public:
  TVyxShortString() { Reset(); }
  TVyxShortString(const String& S) { Init(S.data(), S.size()); }
  TVyxShortString(const TVyxShortString& O) { Init(O.Data(), O.Size()); }
  TVyxShortString(TVyxShortString&& O) noexcept {
    std::memcpy(FBytes, O.FBytes, sizeof FBytes);
    O.Reset();
  }
  ~TVyxShortString() { Free(); }
  TVyxShortString& operator=(const TVyxShortString& O) {
    if (this != &O) {
      TVyxShortString Copy(O);
      *this = std::move(Copy);
    }
    return *this;
  }
  TVyxShortString& operator=(TVyxShortString&& O) noexcept {
    if (this != &O) {
      Free();
      std::memcpy(FBytes, O.FBytes, sizeof FBytes);
      O.Reset();
    }
    return *this;
  }
  TVyxShortString& operator=(const String& S) { return *this = TVyxShortString(S); }

  size_t Size() const {
    if (!OnHeap()) return FBytes[Meta];
    uint32_t N;
    std::memcpy(&N, FBytes + sizeof(char*), sizeof N);
    return N;
  }
  bool Empty() const { return Size() == 0; }
  const char* Data() const {
    if (!OnHeap()) return reinterpret_cast<const char*>(FBytes);
    const char* P;
    std::memcpy(&P, FBytes, sizeof P);
    return P;
  }
  String Str() const { return String(Data(), Size()); }
  operator String() const { return Str(); }

 private:
  static constexpr size_t Meta = 15;     // the inline length, or HeapMark
  static constexpr Byte HeapMark = 0xFF;
  bool OnHeap() const { return FBytes[Meta] == HeapMark; }
  void Reset() {
    std::memset(FBytes, 0, sizeof FBytes);
  }
  void Init(const char* S, size_t N) {
    Reset();
    if (N < Meta) {
      std::memcpy(FBytes, S, N);
      FBytes[Meta] = Byte(N);
      return;
    }
    if (N > UINT32_MAX) throw Exception("Text too long");
    char* P = new char[N];
    std::memcpy(P, S, N);
    const uint32_t Len = uint32_t(N);
    std::memcpy(FBytes, &P, sizeof P);
    std::memcpy(FBytes + sizeof(char*), &Len, sizeof Len);
    FBytes[Meta] = HeapMark;
  }
  void Free() {
    if (OnHeap()) delete[] Data();
  }
  alignas(8) Byte FBytes[16];
};

// What few nodes carry, kept out of line so that a plain word has no room reserved for it.
struct TVyxNodeExtra {
  virtual ~TVyxNodeExtra() = default;
  virtual TVyxNodeExtra* Copy() const { return new TVyxNodeExtra(*this); }
  TWinControl* ParentControl = nullptr;
  TControl* OwnerControl = nullptr;
};

// A piece's link.
struct TVyxPieceExtra : TVyxNodeExtra {
  TVyxNodeExtra* Copy() const override { return new TVyxPieceExtra(*this); }
  Boolean Link = false;
  String HREF;
};

// A text run's own font settings; a run without any has none of these.
struct TVyxRunStyle : TVyxPieceExtra {
  TVyxNodeExtra* Copy() const override { return new TVyxRunStyle(*this); }
  TVyxSubscriptStyle SubscriptStyle = ssNone;
  String FontFace;
  TColor FontColor = clDefault;
  TColor ShadowColor = clBtnShadow;
  Byte ShadowDepth = 1;
  TColor LightColor = clBtnHighlight;
  Byte LightDepth = 1;
  TVyxTextStyle TextStyle = tsNormal;
  String FontSize;
  String BaseFontSize;
  TFontStyles FontStyle;
};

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
  TWinControl* GetParentControl() const { return FExtra ? FExtra->ParentControl : nullptr; }
  void SetParentControl(TWinControl* Value) {
    if (Value || FExtra) Extra().ParentControl = Value;
  }
  TControl* GetOwnerControl() const { return FExtra ? FExtra->OwnerControl : nullptr; }
  void SetOwnerControl(TControl* Value) {
    if (Value || FExtra) Extra().OwnerControl = Value;
  }
  Integer GetClientWidth() const { return FClientWidth; }
  Integer GetClientHeight() const { return FClientHeight; }

 protected:
  // The font this node measures with, which keys the measurement cache: the host's font for most
  // nodes, the run's own font for text runs.
  virtual void GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style);
  // The node's out-of-line settings, made on first use; each class makes the kind it needs.
  virtual TVyxNodeExtra* NewExtra() const { return new TVyxNodeExtra; }
  TVyxNodeExtra& Extra() {
    if (!FExtra) FExtra.reset(NewExtra());
    return *FExtra;
  }

  TPoint FPosInParent;
  TVyxParsedTextList* FParent = nullptr;
  std::unique_ptr<TVyxNodeExtra> FExtra;
  // The key of the last measure: the font name as a 64-bit hash of its upper-case form (a node
  // holds one per word, so not the name itself), then size, style and the two layout flags.
  uint64_t FPrevFontName = 0;
  Integer FClientWidth = 0;
  Integer FClientHeight = 0;
  Integer FPrevFontSize = 0;
  TFontStyles FPrevFontStyle;
  Boolean FPrevAutoSize : 1 = false;
  Boolean FPrevWordWrap : 1 = false;
  Boolean FMeasured : 1 = false;  // a fresh node is measured once whatever its key says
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

  Boolean GetLink() const { return Piece().Link; }
  void SetLink(Boolean Value) {
    if (Value || FExtra) MutablePiece().Link = Value;
  }
  const String& GetHREF() const { return Piece().HREF; }
  void SetHREF(const String& Value) {
    if (!Value.empty() || FExtra) MutablePiece().HREF = Value;
  }

 protected:
  TVyxNodeExtra* NewExtra() const override { return new TVyxPieceExtra; }
  // The link settings; the defaults while the piece has none of its own.
  const TVyxPieceExtra& Piece() const;
  TVyxPieceExtra& MutablePiece() { return static_cast<TVyxPieceExtra&>(Extra()); }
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
  TVyxSubscriptStyle GetSubscriptStyle() const { return Style().SubscriptStyle; }
  void SetSubscriptStyle(TVyxSubscriptStyle Value) { SetStyle(&TVyxRunStyle::SubscriptStyle, Value); }
  const String& GetFontFace() const { return Style().FontFace; }
  void SetFontFace(const String& Value) { SetStyle(&TVyxRunStyle::FontFace, Value); }
  TColor GetFontColor() const { return Style().FontColor; }
  void SetFontColor(TColor Value) { SetStyle(&TVyxRunStyle::FontColor, Value); }
  TColor GetShadowColor() const { return Style().ShadowColor; }
  void SetShadowColor(TColor Value) { SetStyle(&TVyxRunStyle::ShadowColor, Value); }
  Byte GetShadowDepth() const { return Style().ShadowDepth; }
  void SetShadowDepth(Byte Value) { SetStyle(&TVyxRunStyle::ShadowDepth, Value); }
  TColor GetLightColor() const { return Style().LightColor; }
  void SetLightColor(TColor Value) { SetStyle(&TVyxRunStyle::LightColor, Value); }
  Byte GetLightDepth() const { return Style().LightDepth; }
  void SetLightDepth(Byte Value) { SetStyle(&TVyxRunStyle::LightDepth, Value); }
  TVyxTextStyle GetTextStyle() const { return Style().TextStyle; }
  void SetTextStyle(TVyxTextStyle Value) { SetStyle(&TVyxRunStyle::TextStyle, Value); }
  const String& GetFontSize() const { return Style().FontSize; }
  void SetFontSize(const String& Value) { SetStyle(&TVyxRunStyle::FontSize, Value); }
  const String& GetBaseFontSize() const { return Style().BaseFontSize; }
  void SetBaseFontSize(const String& Value) { SetStyle(&TVyxRunStyle::BaseFontSize, Value); }
  TFontStyles GetFontStyle() const { return Style().FontStyle; }
  void SetFontStyle(TFontStyles Value) { SetStyle(&TVyxRunStyle::FontStyle, Value); }

  // Puts the run's font on Canvas.Font: the host's font with the run's face, style, colour and size.
  void ApplyFont(TCanvas* Canvas, TFont* Font) const;

 protected:
  void GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style) override;
  TVyxNodeExtra* NewExtra() const override { return new TVyxRunStyle; }
  // The point size FontSize asks for; false (keep the host's size) when it is empty, not a number or
  // out of range, so that document values never raise while painting.
  Boolean RunFontSize(Integer& Size) const;
  // The run's settings; the defaults while it has none of its own.
  const TVyxRunStyle& Style() const;
  // A run keeps no settings of its own until one differs from the default.
  template <class T, class V>
  void SetStyle(T TVyxRunStyle::*Field, const V& Value) {
    if (!FExtra && Style().*Field == Value) return;
    static_cast<TVyxRunStyle&>(Extra()).*Field = Value;
  }

  TVyxShortString FText;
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
