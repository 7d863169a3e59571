/*
 * Implements a tree of text nodes that measure, paint, hit-test, copy and store themselves.
 * Measuring is lazy: GetClientRect asks whether the cached size still holds and recalculates only
 * when it does not. Lists stack their children downwards, paragraphs flow them into lines, and the
 * leaves do the drawing. Painting also records each child's position in its parent; hit tests add
 * these up along the parent chain, so they depend on an earlier Render. Lists own their children
 * and delete them.
 */
#include "VyxText.h"

#include <algorithm>

#include "VyxWriter.h"

VYX_IMPLEMENT_CLASS(TVyxBaseText)
VYX_IMPLEMENT_CLASS(TVyxParsedTextList)
VYX_IMPLEMENT_CLASS(TVyxPieceOfText)
VYX_IMPLEMENT_CLASS(TVyxText)
VYX_IMPLEMENT_CLASS(TVyxLine)
VYX_IMPLEMENT_CLASS(TVyxLineBreak)
VYX_IMPLEMENT_CLASS(TVyxParagraph)

namespace {

[[noreturn]] void RaiseAbstract() { throw EAbstractError("Abstract Error"); }

// Copies Src's settings onto Dst, touching only what differs: every change of a font's face, size or
// style drops its handle, and realizing a font again costs far more than measuring a word.
void TakeFont(TFont* Dst, TFont* Src) {
  if (!Src || Dst == Src) return;
  // Font heights depend on the resolution, so a font with another pixels-per-inch value is copied
  // whole rather than setting by setting.
  if (Dst->GetPixelsPerInch() != Src->GetPixelsPerInch()) {
    Dst->Assign(Src);
    return;
  }
  Dst->SetName(Src->GetName());
  Dst->SetHeight(Src->GetHeight());
  Dst->SetStyle(Src->GetStyle());
  Dst->SetColor(Src->GetColor());
  Dst->SetCharset(Src->GetCharset());
  Dst->SetPitch(Src->GetPitch());
  Dst->SetQuality(Src->GetQuality());
  Dst->SetOrientation(Src->GetOrientation());
}

// FNV-1a over the upper-cased name, then a final mix: names that differ only in case are one font.
uint64_t NameHash(const String& Name) {
  uint64_t H = 0xcbf29ce484222325ull;
  for (char C : Name) {
    H ^= Byte(CharUpper1252(C));
    H *= 0x100000001b3ull;
  }
  H ^= H >> 33;
  H *= 0xff51afd7ed558ccdull;
  H ^= H >> 33;
  return H;
}

// Beyond this a point size is not taken from a document: glyphs that large cost memory for nothing.
constexpr Integer MaxRunFontSize = 1000;

}  // namespace

// ---- Variables ----

Boolean IsVariable(const String& S) { return S.size() >= 2 && S[0] == '~' && S[1] == '~'; }

// The marker is cut off and the name upper-cased: "~~title" asks the handler for "TITLE", and a
// bare "~~" asks for an empty name. Without a handler the result is empty, so the variable is
// blanked rather than kept.
String GetVariable(TObject* Sender, const String& S, TVyxGetVariableEvent OnGetVariable) {
  if (!OnGetVariable) return String();
  return OnGetVariable(Sender, AnsiUpperCase(S.size() > 2 ? S.substr(2) : String()));
}

// ---- TVyxBaseText ----

TVyxBaseText::TVyxBaseText(TVyxParsedTextList* Parent) : FParent(Parent) {}

// Reports the font that decides the node's size without changing the canvas. The passed font wins
// over the canvas's own; a text run overrides this to put its own settings on top.
void TVyxBaseText::GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style) {
  TFont* F = Font ? Font : Canvas->GetFont();
  Name = F->GetName();
  Size = F->GetSize();
  Style = F->GetStyle();
}

// Compares the cache key and, on a difference, stores the new one at once. A caller that gets true
// must therefore call CalcClientRect, or the next query takes the old size for current. The
// rectangle plays no part here; lists add that test.
Boolean TVyxBaseText::NeedReCalcClientRect(TCanvas* Canvas, const TRect&, TFont* Font, Boolean AutoSize,
                                           Boolean WordWrap) {
  // Keyed on the font the node measures with rather than whatever font the canvas was left holding,
  // so a host that changes its font gets fresh sizes.
  String Name;
  Integer Size = 0;
  TFontStyles Style;
  GetMeasureFont(Canvas, Font, Name, Size, Style);
  // The node keeps a 64-bit hash in place of the name, so the comparison needs no stored string.
  const uint64_t NameKey = NameHash(Name);
  if (FMeasured && AutoSize == FPrevAutoSize && WordWrap == FPrevWordWrap && Size == FPrevFontSize &&
      Style == FPrevFontStyle && NameKey == FPrevFontName)
    return false;
  FMeasured = true;
  FPrevAutoSize = AutoSize;
  FPrevWordWrap = WordWrap;
  FPrevFontName = NameKey;
  FPrevFontSize = Size;
  FPrevFontStyle = Style;
  return true;
}

void TVyxBaseText::CalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) { RaiseAbstract(); }

void TVyxBaseText::Render(TCanvas*, const TRect&, const TPoint&, TFont*, TColor, Boolean, Boolean, Boolean) {
  RaiseAbstract();
}

// The rectangle starts at 0,0, so its right and bottom edges equal the width and height; the place
// in the parent is kept apart.
TRect TVyxBaseText::GetClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                  Boolean WordWrap) {
  if (NeedReCalcClientRect(Canvas, Rect, Font, AutoSize, WordWrap))
    CalcClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
  return TRect(0, 0, FClientWidth, FClientHeight);
}

// Shifts the local rectangle by the node's own offset and by those of all its ancestors. A 30 x 16
// run at (10, 0) in a paragraph at (0, 22) under a root at (0, 0) covers 10 to 40 across and 22 to
// 38 down.
TVyxBaseText* TVyxBaseText::CheckMousePos(const TPoint& Point, TCanvas* Canvas, const TRect& Rect, TFont* Font,
                                          Boolean AutoSize, Boolean WordWrap) {
  TRect R = GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
  for (const TVyxBaseText* N = this; N; N = N->FParent) {
    R.Left += N->FPosInParent.X;
    R.Right += N->FPosInParent.X;
    R.Top += N->FPosInParent.Y;
    R.Bottom += N->FPosInParent.Y;
  }
  // All four edges belong to the node.
  if (R.Left <= Point.X && Point.X <= R.Right && R.Top <= Point.Y && Point.Y <= R.Bottom) return this;
  return nullptr;
}

// Creates an object of the node's actual class, so each override can cast the result and add just
// its own fields. The copy names the same parent but is not entered in that parent's list.
TVyxBaseText* TVyxBaseText::Clone() {
  return static_cast<TVyxBaseText*>(ClassType()->Create(FParent));
}

void TVyxBaseText::ApplyVariables(TVyxGetVariableEvent) {}

void TVyxBaseText::Store(TVyxWriter*) {}

// Leaves the parent's list before deleting itself, so no dangling pointer stays there. The node
// must not be used afterwards, and later siblings move down one index.
void TVyxBaseText::Chop() {
  if (FParent) {
    auto& L = FParent->FTextList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It != L.end()) L.erase(It);
  }
  delete this;
}

// ---- TVyxParsedTextList ----

TVyxParsedTextList::TVyxParsedTextList(TVyxParsedTextList* Parent) : TVyxBaseText(Parent) {}

TVyxParsedTextList::~TVyxParsedTextList() { Clear(); }

void TVyxParsedTextList::Clear() {
  // Taken out first so a child's destructor never sees a half-freed list.
  std::vector<TVyxBaseText*> Old;
  Old.swap(FTextList);
  for (TVyxBaseText* Child : Old) delete Child;
}

// The list takes ownership but does not set the node's parent. The node should have been created
// with this list as parent, since Chop and the hit tests follow that pointer.
TVyxBaseText* TVyxParsedTextList::AddSubitem(TVyxBaseText* Node) {
  FTextList.push_back(Node);
  return Node;
}

TVyxBaseText* TVyxParsedTextList::InsertSubItem(Integer Index, TVyxBaseText* Node) {
  // An index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) throw EListError("List index out of bounds (%d)", {Index});
  FTextList.insert(FTextList.begin() + Index, Node);
  return Node;
}

void TVyxParsedTextList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (%d)", {Index});
}

TVyxBaseText* TVyxParsedTextList::GetSubItem(Integer Index) const {
  CheckIndex(Index);
  return FTextList[size_t(Index)];
}

// Only the pointer is exchanged: the node that was there is not deleted, so whoever replaces it
// must deal with it.
void TVyxParsedTextList::SetSubitem(Integer Index, TVyxBaseText* Value) {
  CheckIndex(Index);
  FTextList[size_t(Index)] = Value;
}

// A list also depends on the area it gets. With a cached size of 200 x 50, areas 200 or 201 wide
// and 50 or 51 high keep the cache; 199 or 202 wide measures again.
Boolean TVyxParsedTextList::NeedReCalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                                 Boolean WordWrap) {
  if (inherited::NeedReCalcClientRect(Canvas, Rect, Font, AutoSize, WordWrap)) return true;
  const Integer W = Rect.Width(), H = Rect.Height();
  if (W != FClientWidth && W != FClientWidth + 1) return true;
  if (H != FClientHeight && H != FClientHeight + 1) return true;
  return false;
}

// Stacks the children with a gap of 2 between them. Heights of 10 and 20 give 12 + 20 = 32,
// because the gap after the last child is not counted.
void TVyxParsedTextList::CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                        Boolean WordWrap) {
  Integer W = 0, H = 0, Y = 0;
  for (TVyxBaseText* Child : FTextList) {
    const TRect R = Child->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
    // A child without area adds neither height nor a gap.
    if (R.Width() <= 0 || R.Height() <= 0) continue;
    W = std::max(W, R.Right + Child->GetPosInParent().X);
    H = std::max(H, Y + R.Height());
    Y += R.Height() + 2;
  }
  FClientWidth = W;
  FClientHeight = H;
}

void TVyxParsedTextList::Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
                                Boolean AutoSize, Boolean WordWrap, Boolean White) {
  Integer Y = 0;
  for (TVyxBaseText* Child : FTextList) {
    const TRect R = Child->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
    Integer DY = 0;
    const TVyxVAlign VAlign = Child->GetVAlignInContainer();
    if (VAlign == vaMiddle || VAlign == vaBottom) {
      // The space left under this child: in an area 100 high, a first child of 20 at origin 0
      // leaves 80, so it moves down 40 for the middle and 80 for the bottom.
      const Integer Free = Rect.Height() - Origin.Y - Y - R.Height();
      DY = VAlign == vaMiddle ? Integer(Round(Extended(Free) / 2)) : Free;
      // A child taller than the space left keeps its normal place instead of moving up over
      // earlier ones.
      if (DY < 0) DY = 0;
    }
    Child->Render(Canvas, Rect, TPoint(Origin.X, Origin.Y + Y + DY), Font, Color, AutoSize, WordWrap, White);
    // Relative to this list, without Origin, because hit tests add the offsets of the ancestors
    // themselves.
    Child->SetPosInParent(TPoint(0, Y + DY));
    Y += R.Height() + 2;
    // Children after this point are not painted and keep the position of an earlier paint.
    if (Origin.Y + Y > Rect.Bottom) break;
  }
}

// The list's own rectangle is only a quick rejection. A point in a gap between children gives
// null, and where two children share an edge the first in the list wins.
TVyxBaseText* TVyxParsedTextList::CheckMousePos(const TPoint& Point, TCanvas* Canvas, const TRect& Rect, TFont* Font,
                                                Boolean AutoSize, Boolean WordWrap) {
  if (!inherited::CheckMousePos(Point, Canvas, Rect, Font, AutoSize, WordWrap)) return nullptr;
  for (TVyxBaseText* Child : FTextList)
    if (TVyxBaseText* Hit = Child->CheckMousePos(Point, Canvas, Rect, Font, AutoSize, WordWrap)) return Hit;
  return nullptr;
}

TVyxBaseText* TVyxParsedTextList::Clone() {
  auto* C = static_cast<TVyxParsedTextList*>(inherited::Clone());
  C->FTextList.reserve(FTextList.size());
  for (TVyxBaseText* Child : FTextList) {
    TVyxBaseText* Copy = Child->Clone();
    // The child's clone still names the original list as parent; left so, hit tests and Chop on
    // the copy would work on the wrong tree.
    Copy->SetParent(C);
    C->FTextList.push_back(Copy);
  }
  return C;
}

void TVyxParsedTextList::ApplyVariables(TVyxGetVariableEvent OnGetVariable) {
  // The count is taken once: a child may replace itself in the list during its call.
  const Integer N = GetCount();
  // Testing both bounds skips children added during the loop and avoids reading past the end when
  // some were removed.
  for (Integer I = 0; I < N && I < GetCount(); ++I) FTextList[size_t(I)]->ApplyVariables(OnGetVariable);
}

// Only a list without parent writes the document's start and end, so nested lists contribute just
// their children.
void TVyxParsedTextList::Store(TVyxWriter* Writer) {
  if (!FParent) Writer->WriteDocumentStart();
  for (TVyxBaseText* Child : FTextList) Child->Store(Writer);
  if (!FParent) Writer->WriteDocumentEnd();
}

// ---- TVyxPieceOfText ----

const TVyxPieceExtra& TVyxPieceOfText::Piece() const {
  // Pieces without settings of their own share one default object, so readers need no test for a
  // missing block.
  static const TVyxPieceExtra Defaults;
  return FExtra ? static_cast<const TVyxPieceExtra&>(*FExtra) : Defaults;
}

TVyxBaseText* TVyxPieceOfText::Clone() {
  auto* C = static_cast<TVyxPieceOfText*>(inherited::Clone());
  // The link and, for a text run, its font settings; the controls are not the copy's.
  if (FExtra) {
    C->FExtra.reset(FExtra->Copy());
    C->FExtra->ParentControl = nullptr;
    C->FExtra->OwnerControl = nullptr;
  }
  return C;
}

void TVyxPieceOfText::ApplyVariables(TVyxGetVariableEvent OnGetVariable) {
  if (IsVariable(GetHREF())) SetHREF(GetVariable(this, GetHREF(), OnGetVariable));
}

// ---- TVyxText ----

Boolean TVyxText::IsEmpty(const String& S) {
  // Also true for the empty string, which Store therefore tests first. Only spaces count as blank;
  // a tab is content.
  return std::all_of(S.begin(), S.end(), [](char C) { return C == ' '; });
}

const TVyxRunStyle& TVyxText::Style() const {
  static const TVyxRunStyle Defaults;
  // The cast relies on a text run's extra block being a TVyxRunStyle.
  return FExtra ? static_cast<const TVyxRunStyle&>(*FExtra) : Defaults;
}

// Writes Size only on success, so a caller can preset a fallback. "12" gives 12; an empty string,
// "big" or "1001" returns false and leaves Size alone.
Boolean TVyxText::RunFontSize(Integer& Size) const {
  const String& RunSize = Style().FontSize;
  if (RunSize.empty()) return false;
  Integer V = 0;
  if (!TryStrToInt(RunSize, V) || V < -MaxRunFontSize || V > MaxRunFontSize) return false;
  Size = V;
  return true;
}

// Puts the run's effective font on the canvas and leaves it there: the run's own settings win, and
// Font fills in what the run does not set.
void TVyxText::ApplyFont(TCanvas* Canvas, TFont* Font) const {
  TFont* F = Canvas->GetFont();
  if (Font && F != Font) {
    if (F->GetPixelsPerInch() != Font->GetPixelsPerInch()) F->Assign(Font);
    F->SetCharset(Font->GetCharset());
    F->SetPitch(Font->GetPitch());
    F->SetQuality(Font->GetQuality());
    F->SetOrientation(Font->GetOrientation());
  }
  // Each setting is set once, to its final value, so a run whose font equals the one the canvas
  // holds keeps the font's handle.
  const TVyxRunStyle& R = Style();
  F->SetName(R.FontFace.empty() && Font ? Font->GetName() : R.FontFace);
  Integer Size = 0;
  if (RunFontSize(Size)) F->SetSize(Size);
  else if (Font) F->SetHeight(Font->GetHeight());
  // The style comes from the run alone, so a bold Font does not make the run bold.
  TFontStyles FS = R.FontStyle;
  if (R.Link) FS.Include(fsUnderline);
  F->SetStyle(FS);
  TColor Color = R.FontColor;
  // clDefault means the run has no colour of its own: a link then turns navy, other text takes
  // Font's colour or, without Font, keeps the canvas's.
  if (Color == clDefault) Color = R.Link ? clNavy : Font ? Font->GetColor() : F->GetColor();
  F->SetColor(Color);
}

// Supplies the run's cache key, so a setting in ApplyFont that affects the size has to be
// reflected here too, or a change to it would keep an outdated size. Colour is left out because it
// does not alter the measurements.
void TVyxText::GetMeasureFont(TCanvas* Canvas, TFont* Font, String& Name, Integer& Size, TFontStyles& Style) {
  inherited::GetMeasureFont(Canvas, Font, Name, Size, Style);
  const TVyxRunStyle& R = this->Style();
  if (!R.FontFace.empty()) Name = R.FontFace;
  RunFontSize(Size);
  Style = R.FontStyle;
  if (R.Link) Style.Include(fsUnderline);
}

void TVyxText::CalcClientRect(TCanvas* Canvas, const TRect&, TFont* Font, Boolean, Boolean) {
  ApplyFont(Canvas, Font);
  const String T = GetText();
  FClientWidth = Canvas->TextWidth(T);
  FClientHeight = Canvas->TextHeight(T);
}

void TVyxText::Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color, Boolean,
                      Boolean, Boolean White) {
  ApplyFont(Canvas, Font);
  const String T = GetText();
  const TVyxRunStyle& R = this->Style();
  const TVyxSubscriptStyle FSubscriptStyle = R.SubscriptStyle;
  const TColor FLightColor = R.LightColor, FShadowColor = R.ShadowColor;
  TFont* F = Canvas->GetFont();
  // Taken before the font is halved. If full text is 20 high and halved text 10, a subscript
  // starts 10 lower, while a superscript stays at the top.
  const Integer H = Canvas->TextHeight(T);
  if (FSubscriptStyle == ssSubscript || FSubscriptStyle == ssSuperscript) F->SetSize(F->GetSize() / 2);
  // With a filled background, each layer drawn below would wipe out the one under it.
  Canvas->GetBrush()->SetStyle(bsClear);
  if (White) F->SetColor(clWhite);
  const Integer X = Rect.Left + Origin.X;
  if (X >= Rect.Right) return;
  Integer Y = Rect.Top + Origin.Y;
  if (FSubscriptStyle == ssSubscript) Y += H - Canvas->TextHeight(T);
  if (Y >= Rect.Bottom) return;

  // The run's colour, or white when White is set. The two PColor styles draw their top layer in
  // the caller's Color instead.
  const TColor C = F->GetColor();
  const Integer L = R.LightDepth, S = R.ShadowDepth;
  auto Draw = [&](TColor Colour, Integer DX, Integer DY) {
    F->SetColor(Colour);
    Canvas->TextRect(Rect, X + DX, Y + DY, T);
  };
  // Later layers cover earlier ones, so the text itself comes last. With light depth 1 and shadow
  // depth 2, tsPColorRaised puts the shadow at +3, the light at 0 and the text at +1.
  switch (R.TextStyle) {
    case tsNormal:
      Draw(C, 0, 0);
      break;
    case tsSunken:
      Draw(FLightColor, L, L);
      Draw(C, 0, 0);
      break;
    case tsRaised:
      Draw(FLightColor, -L, -L);
      Draw(C, 0, 0);
      break;
    case tsPColorSunken:
      Draw(FShadowColor, 0, 0);
      Draw(FLightColor, L + S, L + S);
      Draw(Color, S, S);
      break;
    case tsPColorRaised:
      Draw(FShadowColor, L + S, L + S);
      Draw(FLightColor, 0, 0);
      Draw(Color, L, L);
      break;
  }
  F->SetColor(C);
}

TVyxBaseText* TVyxText::Clone() {
  auto* C = static_cast<TVyxText*>(inherited::Clone());  // the settings come with the piece's
  C->FText = FText;
  return C;
}

// A value is replaced only when it begins with the marker: "~~NAME" is resolved, "Dear ~~NAME"
// stays as it is. If the handler returns another variable, that one waits for the next call.
void TVyxText::ApplyVariables(TVyxGetVariableEvent OnGetVariable) {
  inherited::ApplyVariables(OnGetVariable);
  if (IsVariable(GetFontFace())) SetFontFace(GetVariable(this, GetFontFace(), OnGetVariable));
  if (IsVariable(GetFontSize())) SetFontSize(GetVariable(this, GetFontSize(), OnGetVariable));
  if (IsVariable(FText.Str())) FText = GetVariable(this, FText.Str(), OnGetVariable);
}

// An empty run writes nothing, and a run of spaces, however long, becomes a single WriteBlank
// without link or font settings.
void TVyxText::Store(TVyxWriter* Writer) {
  const String T = GetText();
  if (T.empty()) return;
  if (IsEmpty(T)) {
    Writer->WriteBlank();
    return;
  }
  const TVyxRunStyle& R = Style();
  Writer->WriteText(T, R.Link, R.HREF, R.FontFace, R.FontSize, R.FontColor, R.FontStyle, R.SubscriptStyle,
                    R.TextStyle, R.LightColor, R.LightDepth, R.ShadowColor, R.ShadowDepth);
}

// ---- TVyxLine, TVyxLineBreak ----

void TVyxLine::CalcClientRect(TCanvas*, const TRect& Rect, TFont*, Boolean, Boolean) {
  // As wide as the area, so in a wrapping paragraph the rule meets the full-width test and gets a
  // line to itself.
  FClientWidth = Rect.Width();
  FClientHeight = 8;
}

void TVyxLine::Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont*, TColor, Boolean, Boolean,
                      Boolean) {
  // The middle of the 8 pixels that CalcClientRect reserves.
  const Integer Y = Rect.Top + Origin.Y + 4;
  Canvas->MoveTo(Rect.Left + Origin.X, Y);
  Canvas->LineTo(Rect.Right, Y);
}

void TVyxLine::Store(TVyxWriter* Writer) {
  if (GetLink()) Writer->WriteOpenLink(GetHREF());
  Writer->WriteHLine();
  if (GetLink()) Writer->WriteCloseLink();
}

void TVyxLineBreak::CalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) {
  // Takes no room itself; a paragraph recognises the break by its type and ends the line there.
  FClientWidth = 0;
  FClientHeight = 0;
}

void TVyxLineBreak::Render(TCanvas*, const TRect&, const TPoint&, TFont*, TColor, Boolean, Boolean, Boolean) {}

void TVyxLineBreak::Store(TVyxWriter* Writer) {
  if (GetLink()) Writer->WriteOpenLink(GetHREF());
  Writer->WriteLineBreak();
  if (GetLink()) Writer->WriteCloseLink();
}

// ---- TVyxParagraph ----

TVyxParagraph::TVyxParagraph(TVyxParsedTextList* Parent, const String& AlignTxt)
    : TVyxParsedTextList(Parent), FAlign(AnsiUpperCase(AlignTxt)) {}

// Strict form for callers that need the real alignment: a variable not yet replaced raises an
// exception.
TVyxParaAlign TVyxParagraph::GetAlign() const {
  if (IsVariable(FAlign)) throw Exception("Unresolved variable" + FAlign);
  return LayoutAlign();
}

// Layout form that does not raise: an unresolved variable or an unknown word counts as left, so a
// paragraph can be measured before its variables are applied.
TVyxParaAlign TVyxParagraph::LayoutAlign() const {
  if (SameText(FAlign, "RIGHT")) return paRight;
  if (SameText(FAlign, "CENTER")) return paCenter;
  if (SameText(FAlign, "JUSTIFY")) return paJustify;
  return paLeft;
}

namespace {

// One line of a paragraph while it is laid out.
struct TLine {
  Integer Width = 0;
  Integer Height = 0;
  // Stays true while the line holds nothing but runs of exactly one space. Such a line is dropped
  // at a wrap, so blanks there take no height.
  Boolean Blank = true;
  void Join(TVyxBaseText* Child, Integer W, Integer H) {
    Width += W;
    Height = std::max(Height, H);
    auto* T = dynamic_cast<TVyxText*>(Child);
    if (!T || T->GetText() != " ") Blank = false;
  }
};

// The room to the left of a line: 150 in an area of 200 gives 50 for right and 25 for centre.
// Justified text is placed like left-aligned text, and a line wider than the area gets a negative
// offset unless it starts at the left.
Integer AlignOffset(TVyxParaAlign Align, Integer RW, Integer LW) {
  switch (Align) {
    case paRight: return RW - LW;
    case paCenter: return (RW - LW) / 2;
    default: return 0;
  }
}

Integer EmptyLineHeight(TCanvas* Canvas, TFont* Font) {
  TakeFont(Canvas->GetFont(), Font);
  return Canvas->TextHeight("W");
}

}  // namespace

// Measures by walking the children line by line, with no record of the breaks. Render finds them
// again by itself, so a change to the breaking rules has to be made in both.
void TVyxParagraph::CalcClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                   Boolean WordWrap) {
  const Integer RW = Rect.Width();
  // AutoSize switches wrapping off, so only line breaks end a line.
  const Boolean Wrap = WordWrap && !AutoSize;
  const TVyxParaAlign A = LayoutAlign();
  Integer TH = 0, MW = 0;
  TLine Line;
  auto Close = [&] {
    // The alignment offset counts as width: in an area of 200, a line of 150 reports 200 when
    // right-aligned and 175 when centred.
    MW = std::max(MW, Line.Width + AlignOffset(A, RW, Line.Width));
    TH += Line.Height;
  };
  const Integer N = GetCount();
  Integer I = 0;
  while (I < N) {
    TVyxBaseText* Child = FTextList[size_t(I)];
    if (dynamic_cast<TVyxLineBreak*>(Child)) {
      // A break on an empty line still takes the height of a line of text.
      if (Line.Height == 0) Line.Height = EmptyLineHeight(Canvas, Font);
      Close();
      if (!WordWrap && MW > RW) MW = RW;
      Line = TLine();
      ++I;
      continue;
    }
    const TRect R = Child->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
    const Integer W = R.Width(), H = R.Height();
    // A child that fills the area stands alone: the pending line is closed first, or dropped when
    // it holds only blanks.
    if (Wrap && W >= RW) {
      if (!Line.Blank && Line.Width > 0) Close();
      MW = std::max(MW, W);
      TH += H;
      Line = TLine();
      ++I;
      continue;
    }
    // A line may not fill the area completely: in 100, a line of 60 takes a child of 39, but one
    // of 40 wraps.
    if (Wrap && Line.Width + W >= RW) {
      // With an empty line the child is narrower than RW, so taking it again always progresses.
      if (!Line.Blank) Close();
      Line = TLine();
      continue;
    }
    Line.Join(Child, W, H);
    ++I;
  }
  if (!Line.Blank && Line.Width > 0) Close();
  // With the extra pixel, an area of exactly the reported width does not wrap the text: a line of
  // 120 fits in 121 but would wrap in 120.
  FClientWidth = MW + 1;
  FClientHeight = TH;
}

// Gathers a line first and paints it only when it is complete, because the offset needs its full
// width and the vertical placing its greatest height.
void TVyxParagraph::Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
                           Boolean AutoSize, Boolean WordWrap, Boolean White) {
  const Integer RW = Rect.Width();
  const Boolean Wrap = WordWrap && !AutoSize;
  const TVyxParaAlign A = LayoutAlign();
  Integer Y = 0;
  TLine Line;
  Integer First = 0;  // the current line's first child

  auto PaintLine = [&](Integer From, Integer To) {
    Integer X = AlignOffset(A, RW, Line.Width);
    for (Integer K = From; K < To; ++K) {
      TVyxBaseText* C = FTextList[size_t(K)];
      const TRect R = C->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
      const Integer Top = Y + Line.Height - R.Height();
      C->Render(Canvas, Rect, TPoint(Origin.X + X, Origin.Y + Top), Font, Color, AutoSize, WordWrap, White);
      C->SetPosInParent(TPoint(X, Top));
      X += R.Width();
    }
  };
  // True once the next line would begin below the area; painting then ends, and the remaining
  // children keep their earlier positions.
  auto Below = [&] { return Rect.Top + Origin.Y + Y > Rect.Bottom; };

  const Integer N = GetCount();
  Integer I = 0;
  while (I < N) {
    TVyxBaseText* Child = FTextList[size_t(I)];
    if (dynamic_cast<TVyxLineBreak*>(Child)) {
      // Blank lines are not painted but still move Y down below.
      if (!Line.Blank) PaintLine(First, I);
      if (Line.Height == 0) Line.Height = EmptyLineHeight(Canvas, Font);
      Y += Line.Height;
      if (Below()) return;
      Line = TLine();
      First = ++I;
      continue;
    }
    const TRect R = Child->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
    const Integer W = R.Width(), H = R.Height();
    if (Wrap && (W >= RW || dynamic_cast<TVyxParagraph*>(Child))) {
      if (!Line.Blank && Line.Width > 0) {
        PaintLine(First, I);
        Y += Line.Height;
        if (Below()) return;
      }
      Line = TLine();
      // The line is set up by hand for this one child, so PaintLine aligns it by its own width and
      // puts its top exactly at Y.
      Line.Width = W;
      Line.Height = H;
      PaintLine(I, I + 1);
      Y += H;
      if (Below()) return;
      Line = TLine();
      First = ++I;
      continue;
    }
    if (Wrap && Line.Width + W >= RW) {
      if (!Line.Blank) {
        PaintLine(First, I);
        Y += Line.Height;
        if (Below()) return;
      }
      Line = TLine();
      First = I;
      continue;
    }
    Line.Join(Child, W, H);
    ++I;
  }
  // The last line has no break or wrap after it to trigger its painting.
  if (!Line.Blank && Line.Width > 0) PaintLine(First, N);
}

TVyxBaseText* TVyxParagraph::Clone() {
  auto* C = static_cast<TVyxParagraph*>(inherited::Clone());
  C->FAlign = FAlign;
  return C;
}

void TVyxParagraph::ApplyVariables(TVyxGetVariableEvent OnGetVariable) {
  inherited::ApplyVariables(OnGetVariable);
  // The handler's text is stored as it comes, in any letter case, which works because LayoutAlign
  // compares without regard to case.
  if (IsVariable(FAlign)) FAlign = GetVariable(this, FAlign, OnGetVariable);
}

// Does not call the inherited method, so even a paragraph without parent writes no document start
// or end. One without children leaves no trace in the output.
void TVyxParagraph::Store(TVyxWriter* Writer) {
  if (FTextList.empty()) return;
  Writer->WriteOpenParagraph();
  for (TVyxBaseText* Child : FTextList) Child->Store(Writer);
  Writer->WriteCloseParagraph();
}
