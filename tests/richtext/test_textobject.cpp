/*
 * Exercises the text object without a label around it: what reaches the parser from strings,
 * string lists and streams, when a document exists, and how painting and hit testing share a
 * layout. Each parse replaces the document, and an empty or failing one leaves none. Requests made
 * from callbacks during a parse are held until it returns. Render remembers its origin, rectangle
 * and flags for the mouse calls that follow. Results are read from the fake parser's shared log,
 * which the fixture resets.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeParser.h"
#include "VyxTextObject.h"

namespace {

// Supplies a canvas and a font for measuring and painting. No test here looks at the pixels.
struct TextObject : ::testing::Test {
  void SetUp() override { FakeLog().Reset(); }
  TBitmap Bmp;
  TCanvas* Canvas() { return Bmp.GetCanvas(); }
  std::unique_ptr<TFont> Font = std::make_unique<TFont>();
};

struct TChangeCounter {
  Integer Count = 0;
  void Changed(TObject*) { ++Count; }
};

// One row of the parser change table: the state before, the new class name and what the change
// must do. Recreated and Notified are separate because a parser can be replaced without a
// notification.
struct TParserClassCase {
  const char* Id;
  const char* Start;     // "" for a parserless object
  const char* NewValue;
  Boolean NotifyAlways;
  const char* Document;  // parsed before the change
  const char* ClassAfter;
  Boolean Recreated;
  Boolean Notified;
};

// Takes the parameter through the interface class because TextObject already brings in
// ::testing::Test; TestWithParam would add a second copy of that base.
class ParserClass : public TextObject, public ::testing::WithParamInterface<TParserClassCase> {};

TEST_P(ParserClass, Change) {
  const TParserClassCase& C = GetParam();
  // This constructor starts without a parser, so a row with an empty Start stays parserless after
  // the next line.
  TVyxTextObject T(C.NotifyAlways);
  T.SetParserClass(C.Start);
  T.Parse(String(C.Document));
  TChangeCounter N;
  // Bound after the set-up, so the counter sees only the change under test.
  T.OnChange = TNotifyEvent::Bind<&TChangeCounter::Changed>(&N);
  TVyxParser* Before = T.GetParser();
  T.SetParserClass(C.NewValue);
  EXPECT_EQ(T.GetParserClass(), C.ClassAfter);
  EXPECT_EQ(T.GetParser() != Before, C.Recreated);
  EXPECT_EQ(N.Count, C.Notified ? 1 : 0);
}

// The rows fix these rules: names match without regard to case and read back in the class's own
// spelling; an unknown, empty or identical name keeps the parser, even with NotifyAlways. After a
// real change OnChange fires if the document has content or NotifyAlways is set. "V x" asks for a
// variable but adds no piece, so it counts as no content.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserClass,
    ::testing::Values(
        TParserClassCase{"LowerCaseSelects", "TFakeParser", "tothERfakeparser", false, "N 5 5", "TOtherFakeParser",
                         true, true},
        TParserClassCase{"UnknownKeeps", "TFakeParser", "TNoSuchParser", false, "N 5 5", "TFakeParser", false, false},
        TParserClassCase{"EmptyKeeps", "TFakeParser", "", true, "N 5 5", "TFakeParser", false, false},
        TParserClassCase{"SameNameKeeps", "TFakeParser", "tfakeparser", true, "N 5 5", "TFakeParser", false, false},
        TParserClassCase{"EmptyDocumentSilent", "TFakeParser", "TOtherFakeParser", false, "", "TOtherFakeParser", true,
                         false},
        TParserClassCase{"EmptyDocumentNotifyAlways", "TFakeParser", "TOtherFakeParser", true, "",
                         "TOtherFakeParser", true, true},
        TParserClassCase{"ChildlessDocumentSilent", "TFakeParser", "TOtherFakeParser", false, "V x",
                         "TOtherFakeParser", true, false},
        TParserClassCase{"FromNoParser", "", "TFakeParser", false, "", "TFakeParser", true, false}),
    [](const auto& Info) { return String(Info.param.Id); });

TEST_F(TextObject, ConstructorsChooseParserAndFlag) {
  TVyxTextObject D;
  EXPECT_EQ(D.GetParserClass(), DefaultParserClass()->ClassName());
  EXPECT_TRUE(D.GetDropDownFlag());
  // The flag given here is NotifyAlways. Unlike the default constructor, this one picks no parser
  // and leaves the drop-down flag off.
  TVyxTextObject B(true);
  EXPECT_EQ(B.GetParserClass(), "");
  EXPECT_FALSE(B.GetDropDownFlag());
  EXPECT_TRUE(B.GetNotifyAlways());
  // Without a parser the text yields no document and no error, and the measured size falls back to
  // 10 x 10.
  B.Parse(String("N 5 5"));
  EXPECT_EQ(B.GetRoot(), nullptr);
  EXPECT_EQ(B.GetClientRect(Canvas(), TRect(0, 0, 100, 100), Font.get(), false, true), TRect(0, 0, 10, 10));
}

TEST_F(TextObject, EmptyTextLeavesNoDocument) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  T.Parse(String("N 20 30"));
  ASSERT_NE(T.GetRoot(), nullptr);
  EXPECT_EQ(T.GetClientRect(Canvas(), TRect(0, 0, 100, 100), Font.get(), false, true), TRect(0, 0, 20, 30));
  // An empty string clears the document without running the parser, so the parse count stays at 1.
  T.Parse(String());
  EXPECT_EQ(T.GetRoot(), nullptr);
  EXPECT_EQ(FakeLog().Parses, 1);
  EXPECT_EQ(T.GetClientRect(Canvas(), TRect(0, 0, 100, 100), Font.get(), false, true), TRect(0, 0, 10, 10));
}

TEST_F(TextObject, StringsReachTheParserWithCrLf) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  TVyxStrings S;
  S.Add("a");
  S.Add("b");
  // A string list gets CR LF after each entry, whereas a plain string reaches the parser
  // unchanged.
  T.Parse(&S);
  EXPECT_EQ(FakeLog().LastBytes, "a\r\nb\r\n");
}

TEST_F(TextObject, StreamIsReadFromItsPosition) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  TMemoryStream M;
  M.WriteString("xxN 3 4");
  // Skips the two leading characters; the parser must get only what lies from here to the end.
  M.SetPosition(2);
  T.Parse(&M);
  EXPECT_EQ(FakeLog().LastBytes, "N 3 4");
  M.SetPosition(M.GetSize());
  T.Parse(&M);  // nothing left: no parse, no document
  EXPECT_EQ(FakeLog().Parses, 1);
  EXPECT_EQ(T.GetRoot(), nullptr);
}

TEST_F(TextObject, FailingParseLeavesNoDocument) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  T.Parse(String("N 5 5"));
  ASSERT_NE(T.GetRoot(), nullptr);
  // The first line is valid, so the failure comes after part of the document was read. Neither
  // that part nor the previous document may remain.
  EXPECT_THROW(T.Parse(String("N 1 1\nX")), Exception);
  EXPECT_EQ(T.GetRoot(), nullptr);
  // The flag must be cleared on failure too, as requests made during a parse are held back and
  // later ones would otherwise never run.
  EXPECT_FALSE(T.GetParsing());
  T.Parse(String("N 2 2"));  // usable again
  EXPECT_NE(T.GetRoot(), nullptr);
}

TEST_F(TextObject, MemoryStreamWritesNothing) {
  char Buf[4] = {'a', 'b', 'c', 'd'};
  TVyxMemoryStream S(Buf, 4);
  // The stream reports zero bytes written and leaves the buffer as it was. Its position doesn't
  // move either, which is why the read below still gets all four bytes.
  EXPECT_EQ(S.Write("zz", 2), 0);
  EXPECT_EQ(Buf[0], 'a');
  char Out[4];
  EXPECT_EQ(S.Read(Out, 4), 4);
  EXPECT_EQ(String(Out, 4), "abcd");
}

TEST_F(TextObject, AssignCopiesParserClassAndFlagOnly) {
  TVyxTextObject Src;
  Src.SetParserClass("TOtherFakeParser");
  Src.SetDropDownFlag(false);
  Src.Parse(String("N 5 5"));
  TVyxTextObject Dst;
  Dst.SetParserClass("TFakeParser");
  TControl Owner(nullptr);
  Dst.SetOwnerControl(&Owner);
  // Settings are copied, but the source's document is not, and the target keeps its own owner
  // control.
  Dst.Assign(&Src);
  EXPECT_EQ(Dst.GetParserClass(), "TOtherFakeParser");
  EXPECT_FALSE(Dst.GetDropDownFlag());
  EXPECT_EQ(Dst.GetRoot(), nullptr);
  EXPECT_EQ(Dst.GetOwnerControl(), &Owner);

  TVyxTextObject Parserless(false);  // an empty ParserClass selects nothing
  Dst.Assign(&Parserless);
  EXPECT_EQ(Dst.GetParserClass(), "TOtherFakeParser");

  TVyxStrings Foreign;
  // An unrelated source class is refused with an exception, not skipped silently.
  EXPECT_THROW(Dst.Assign(&Foreign), EConvertError);
}

struct TLinkRecorder {
  std::vector<String> Links;
  std::vector<TMouseButton> Buttons;
  void Click(TMouseButton B, TShiftState, const String& L) {
    Links.push_back(L);
    Buttons.push_back(B);
  }
};

TEST_F(TextObject, HitTestIsRelativeToRenderOrigin) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  T.Parse(String("L top 10 10"));
  TLinkRecorder R;
  T.OnLinkClick = TVyxLinkClickEvent::Bind<&TLinkRecorder::Click>(&R);
  TControl C(nullptr);
  C.SetBounds(0, 0, 100, 100);
  // Paints the document at (5, 7). The mouse calls below give control coordinates, and the hit
  // test subtracts this origin, so the link's top left corner lies at (5, 7) and belongs to the
  // link.
  T.Render(Canvas(), TRect(0, 0, 100, 100), TPoint(5, 7), Font.get(), clWhite, false, true);
  T.MouseDown(&C, mbRight, TShiftState(), 4, 7, false, true, Font.get(), Canvas());  // document (-1, 0)
  EXPECT_TRUE(R.Links.empty());
  T.MouseDown(&C, mbRight, TShiftState(), 5, 7, false, true, Font.get(), Canvas());  // document (0, 0)
  ASSERT_EQ(R.Links.size(), 1u);
  EXPECT_EQ(R.Links[0], "top");
  EXPECT_EQ(R.Buttons[0], mbRight);  // any button counts
}

TEST_F(TextObject, CursorFollowsLinks) {
  struct TCursorCase {
    const char* Id;
    const char* Document;
    Integer X;
    TCursor Expected;
  };
  // The control starts with crIBeam, so the first case shows that nothing is written without a
  // document, while the others must replace the cursor.
  const TCursorCase Cases[] = {
      {"NoDocumentLeavesCursor", "", 5, crIBeam},
      {"PlainPieceGivesDefault", "N 10 10", 5, crDefault},
      {"OutsideLinkGivesDefault", "L a 10 10", 50, crDefault},
      {"LinkGivesHand", "L a 10 10", 5, crHandPoint},
  };
  for (const TCursorCase& K : Cases) {
    SCOPED_TRACE(K.Id);
    TVyxTextObject T;
    T.SetParserClass("TFakeParser");
    T.Parse(String(K.Document));
    TControl C(nullptr);
    C.SetBounds(0, 0, 100, 100);
    C.SetCursor(crIBeam);
    T.MouseMove(&C, TShiftState(), K.X, 5, false, true, Font.get(), Canvas());
    EXPECT_EQ(C.GetCursor(), K.Expected);
  }
}

TEST_F(TextObject, MouseDownLeavesCursorAlone) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  T.Parse(String("L a 10 10"));
  TControl C(nullptr);
  C.SetBounds(0, 0, 100, 100);
  C.SetCursor(crIBeam);
  // The point is on a link, but only MouseMove may change the cursor.
  T.MouseDown(&C, mbLeft, TShiftState(), 5, 5, false, true, Font.get(), Canvas());
  EXPECT_EQ(C.GetCursor(), crIBeam);
}

// A click must land on what was painted: the hit test lays the document out in the rectangle and
// with the flags of the last paint, not in the control's current client area with other flags.
TEST_F(TextObject, HitTestUsesTheLastPaintsLayout) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  T.Parse(String("A wide"));  // 40 wide when painted without AutoSize, 10 with
  TControl C(nullptr);
  C.SetBounds(0, 0, 100, 100);
  T.Render(Canvas(), TRect(0, 0, 100, 100), TPoint(0, 0), Font.get(), clWhite, false, true);
  // x = 20 lies inside the 40 wide link as painted and outside the 10 wide one these flags would
  // give. The hand shows that the last paint's flags were used and the ones passed here were not.
  T.MouseMove(&C, TShiftState(), 20, 5, /*AutoSize*/ true, true, Font.get(), Canvas());
  EXPECT_EQ(C.GetCursor(), crHandPoint);

  TVyxTextObject F;
  F.SetParserClass("TFakeParser");
  F.Parse(String("F 10\nL below 10 10"));  // the link sits under a piece as wide as the layout
  F.Render(Canvas(), TRect(0, 0, 50, 100), TPoint(0, 0), Font.get(), clWhite, false, true);
  // The first piece fills the 50-pixel layout and is 10 high; after a 2-pixel gap the link starts
  // at 12, so y = 13 hits it.
  EXPECT_NE(F.LinkAt(&C, 5, 13, false, true, Font.get(), Canvas()), nullptr);
  // Before any paint the control's client area is used.
  TVyxTextObject G;
  G.SetParserClass("TFakeParser");
  G.Parse(String("A wide"));
  // This object was never painted, so the flags passed here count: the link is 10 wide and x = 20
  // misses it. The control still had the hand from the first part, so crDefault must have been set
  // by this call.
  G.MouseMove(&C, TShiftState(), 20, 5, true, true, Font.get(), Canvas());
  EXPECT_EQ(C.GetCursor(), crDefault);
}

TEST_F(TextObject, RenderWithoutCanvasResetsOrigin) {
  TVyxTextObject T;
  T.Render(Canvas(), TRect(0, 0, 10, 10), TPoint(3, 4), Font.get(), clWhite, false, false);
  EXPECT_EQ(T.GetRenderOrigin(), TPoint(3, 4));  // stored without a document too
  // The overload without a canvas resets the origin, so an offset from an earlier paint can't
  // shift later hit tests.
  T.Render(TRect(0, 0, 10, 10), Font.get(), clWhite, false, false);
  EXPECT_EQ(T.GetRenderOrigin(), TPoint(0, 0));
}

// A callback that changes the parser or asks for another parse while the parser runs must not
// free the running parser; both requests take effect once the parse has returned.
TEST_F(TextObject, RequestsFromInsideAParseWait) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  bool Once = false;
  T.OnGetVariable = [&](TObject*, const String&) -> String {
    // Makes the requests once only, so that the held parse can be the last one.
    if (!Once) {
      Once = true;
      T.SetParserClass("TOtherFakeParser");
      T.Parse(String("N 7 8"));
      // Still true after both requests, which shows that neither of them ended or restarted the
      // running parse.
      EXPECT_TRUE(T.GetParsing());
    }
    return "x";
  };
  T.Parse(String("V a\nN 1 1"));
  EXPECT_EQ(FakeLog().FreedWhileParsing, 0);
  EXPECT_EQ(T.GetParserClass(), "TOtherFakeParser");
  // The interrupted text and the requested one make two parses: the parser change and the new text
  // are served by the same second run.
  EXPECT_EQ(FakeLog().Parses, 2);
  EXPECT_EQ(FakeLog().LastBytes, "N 7 8");
  EXPECT_EQ(T.GetClientRect(Canvas(), TRect(0, 0, 100, 100), Font.get(), false, true), TRect(0, 0, 7, 8));
  EXPECT_FALSE(T.GetParsing());
}

TEST_F(TextObject, EndlessRequestsFromCallbacksStop) {
  TVyxTextObject T;
  T.SetParserClass("TFakeParser");
  // Each parse asks for the variable again and so requests another parse. Without a limit inside
  // the text object, the outer call would never return.
  T.OnGetVariable = [&](TObject*, const String&) -> String {
    T.Parse(String("V again"));
    return "";
  };
  T.Parse(String("V start"));
  EXPECT_FALSE(T.GetParsing());
  // An upper bound only; the test doesn't fix the exact number of repeats.
  EXPECT_LE(FakeLog().Parses, 20);
}

}  // namespace
