/*
 * Keeps one parsed document and guards it against callbacks that ask for another parse while the
 * parser is still running. The Parse overloads end in the stream version, which calls ParseNow and
 * then RunPending. While FParseDepth is above zero, new text and parser changes are only noted in
 * the pending fields. Render stores its origin, rectangle and flags, and HitTest lays the document
 * out with the same values, so that a click meets what was painted.
 */
#include "VyxTextObject.h"

VYX_IMPLEMENT_CLASS(TVyxStrings)
VYX_IMPLEMENT_CLASS(TVyxMemoryStream)
VYX_IMPLEMENT_CLASS(TVyxTextObject)

VYX_BEGIN_PUBLISHED(TVyxTextObject)
  VYX_PROP(ParserClass, GetParserClass, SetParserClass),
VYX_END_PUBLISHED

namespace {
// A callback that asks for a new parse in every parse would never end; after this many deferred
// rounds the remaining request is dropped.
constexpr Integer MaxDeferredRounds = 16;
}  // namespace

Int64 TVyxMemoryStream::Write(const void*, Int64) { return 0; }

TVyxTextObject::TVyxTextObject() : FDropDownFlag(true) { FParser = CreateParser(DefaultParserClass()); }

// Leaves FParser nil, so ParseNow produces no document until a parser class is set.
TVyxTextObject::TVyxTextObject(Boolean ANotifyAlways) : FNotifyAlways(ANotifyAlways) {}

TVyxTextObject::TVyxTextObject(TControl* AOwner, TWinControl* AParent) : TVyxTextObject() {
  FOwnerControl = AOwner;
  FParentControl = AParent;
}

TVyxTextObject::~TVyxTextObject() {
  delete FRoot;
  delete FParser;
}

void TVyxTextObject::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TVyxTextObject*>(Source)) {
    // A source without a parser hands over an empty name, which changes nothing, so this object
    // then keeps its own parser.
    SetParserClass(S->GetParserClass());
    FDropDownFlag = S->FDropDownFlag;
    return;
  }
  inherited::Assign(Source);
}

String TVyxTextObject::GetParserClass() const { return FParser ? FParser->ClassName() : String(); }

void TVyxTextObject::SetParserClass(const String& Value) {
  if (FParseDepth > 0) {
    FPendingParser = true;
    FPendingParserClass = Value;
    return;
  }
  if (FParser && AnsiSameText(FParser->ClassName(), Value)) return;
  TVyxParserClass C = FindParserClass(Value);
  if (!C) return;
  // Created before the old parser is deleted: if creation raises, the object still has a working
  // parser.
  TVyxParser* NewParser = CreateParser(C);
  delete FParser;
  FParser = NewParser;
  // Without document content there is nothing to parse again, so the owner is told only when there
  // is some or when FNotifyAlways asks for it.
  if ((FRoot && FRoot->GetCount() > 0) || FNotifyAlways) Changed();
}

void TVyxTextObject::Parse(TStream* Stream) {
  if (FParseDepth > 0) {
    // Called back from inside the running parse: keep the bytes, parse them afterwards.
    const Int64 Left = Stream ? Stream->GetSize() - Stream->GetPosition() : 0;
    // The caller's stream may be gone by the time the outer parse returns, hence the copy. At
    // position 40 of 100 bytes, 60 are kept. A later request overwrites an earlier one, and an
    // empty one still counts: it clears the document.
    FPendingText.assign(size_t(Left > 0 ? Left : 0), '\0');
    if (Left > 0) Stream->ReadBuffer(FPendingText.data(), Left);
    FPendingParse = true;
    return;
  }
  ParseNow(Stream);
  RunPending();
}

void TVyxTextObject::ParseNow(TStream* Stream) {
  DoBeforeParse();
  // The old document goes first, so callbacks during the parse see a nil root, and a failed parse
  // leaves no document behind.
  FreeAndNil(FRoot);
  if (FParser && Stream && Stream->GetSize() - Stream->GetPosition() > 0) {
    TVyxParsedTextList* NewRoot = nullptr;
    ++FParseDepth;
    try {
      NewRoot = FParser->Parse(Stream, OnGraphicError, OnGetVariable, OnControlCreated, OnRepeat);
    } catch (...) {
      // Must drop before SetParserClass below, which would otherwise only queue its request again.
      --FParseDepth;
      // The newer text is dropped with the failed parse; a parser change is a setting and stays.
      FPendingParse = false;
      FPendingText.clear();
      if (FPendingParser) {
        FPendingParser = false;
        SetParserClass(FPendingParserClass);
      }
      throw;
    }
    --FParseDepth;
    FRoot = NewRoot;
    if (FRoot) {
      FRoot->SetOwnerControl(FOwnerControl);
      FRoot->SetParentControl(FParentControl);
    }
  }
  DoAfterParse();
}

void TVyxTextObject::RunPending() {
  for (Integer Round = 0; FPendingParse || FPendingParser; ++Round) {
    // Rounds 0 to 15 run, so a callback that asks every time gets the first parse and 16 more
    // before its request is dropped.
    if (Round == MaxDeferredRounds) {
      FPendingParse = FPendingParser = false;
      FPendingText.clear();
      return;
    }
    // The parser change comes before the text, so that pending text is read by the newly chosen
    // parser.
    if (FPendingParser) {
      FPendingParser = false;
      SetParserClass(FPendingParserClass);
    }
    if (FPendingParse) {
      FPendingParse = false;
      // Moved out so that a callback of this parse can queue new text without touching the bytes
      // being read; Text must outlive the stream, which only borrows them.
      const String Text = std::move(FPendingText);
      FPendingText.clear();
      TVyxMemoryStream S(Text.data(), Int64(Text.size()));
      ParseNow(&S);
    }
  }
}

void TVyxTextObject::Parse(const String& Text) {
  TVyxMemoryStream S(Text.data(), Int64(Text.size()));
  // D is declared after S and so destroyed before it, which takes the borrowed pointer from the
  // stream even when Parse raises.
  struct Detach {
    TVyxMemoryStream& S;
    ~Detach() { S.SetPointer(nullptr, 0); }
  } D{S};
  Parse(&S);
}

void TVyxTextObject::Parse(TStrings* Strings) {
  TMemoryStream M;
  if (Strings) Strings->SaveToStream(&M);
  // Saving leaves the position at the end, and Parse reads only what remains after it.
  M.SetPosition(0);
  Parse(&M);
}

TRect TVyxTextObject::GetClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize,
                                    Boolean WordWrap) {
  if (!FRoot) return TRect(0, 0, 10, 10);
  return FRoot->GetClientRect(Canvas, Rect, Font, AutoSize, WordWrap);
}

void TVyxTextObject::Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
                            Boolean AutoSize, Boolean WordWrap) {
  FRenderOrigin = Origin;
  FRendered = true;
  FRenderRect = Rect;
  FRenderAutoSize = AutoSize;
  FRenderWordWrap = WordWrap;
  if (FRoot) FRoot->Render(Canvas, Rect, Origin, Font, Color, AutoSize, WordWrap, false);
}

void TVyxTextObject::Render(const TRect&, TFont*, TColor, Boolean, Boolean) { FRenderOrigin = TPoint(0, 0); }

void TVyxTextObject::ParseAndRender(const String& Text, TCanvas* Canvas, const TRect& Rect, const TPoint& Origin,
                                    TFont* Font, TColor Color, Boolean AutoSize, Boolean WordWrap) {
  Parse(Text);
  Render(Canvas, Rect, Origin, Font, Color, AutoSize, WordWrap);
}

TVyxPieceOfText* TVyxTextObject::HitTest(TControl* Control, Integer X, Integer Y, Boolean AutoSize,
                                         Boolean WordWrap, TFont* Font, TCanvas* Canvas) {
  // Turns control coordinates into document coordinates: with the origin at (10, 20), a click at
  // (35, 50) tests (25, 30). Callers have checked FRoot and Control.
  const TPoint P(X - FRenderOrigin.X, Y - FRenderOrigin.Y);
  const TRect R = FRendered ? FRenderRect : Control->GetClientRect();
  const Boolean A = FRendered ? FRenderAutoSize : AutoSize;
  const Boolean W = FRendered ? FRenderWordWrap : WordWrap;
  auto* Piece = dynamic_cast<TVyxPieceOfText*>(FRoot->CheckMousePos(P, Canvas, R, Font, A, W));
  return Piece && Piece->GetLink() ? Piece : nullptr;
}

TVyxPieceOfText* TVyxTextObject::LinkAt(TControl* Control, Integer X, Integer Y, Boolean AutoSize,
                                        Boolean WordWrap, TFont* Font, TCanvas* Canvas) {
  if (!FRoot || !Control) return nullptr;
  return HitTest(Control, X, Y, AutoSize, WordWrap, Font, Canvas);
}

void TVyxTextObject::MouseMove(TControl* Control, TShiftState, Integer X, Integer Y, Boolean AutoSize,
                               Boolean WordWrap, TFont* Font, TCanvas* Canvas) {
  if (!FRoot || !Control) return;
  Control->SetCursor(HitTest(Control, X, Y, AutoSize, WordWrap, Font, Canvas) ? crHandPoint : crDefault);
}

void TVyxTextObject::MouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y,
                               Boolean AutoSize, Boolean WordWrap, TFont* Font, TCanvas* Canvas) {
  if (TVyxPieceOfText* Link = LinkAt(Control, X, Y, AutoSize, WordWrap, Font, Canvas))
    DoLinkClick(Button, Shift, Link->GetHREF());
}

void TVyxTextObject::DoLinkClick(TMouseButton Button, TShiftState Shift, const String& LinkText) {
  OnLinkClick(Button, Shift, LinkText);
}
