/*
 * Drives a text label through a fake parser whose log counts parses and keeps the bytes it was
 * given, so the tests see when the label parses as well as what it shows. Documents are short line
 * commands: "N 100 20" yields a piece 100 wide and 20 high, an "L" line a link, "V" asks for a
 * variable and "R" reports a repeat. The log is shared by all tests; the fixture resets it, and
 * tests reset it again just before a step whose parses they count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeParser.h"
#include "VyxTextLabel.h"

namespace {

// Reaches the protected mouse handlers as the control's message handling would.
class TTestLabel : public TVyxTextLabel {
 public:
  explicit TTestLabel(TComponent* AOwner) : TVyxTextLabel(AOwner) {}
  void Down(Integer X, Integer Y, TMouseButton B = mbLeft) { MouseDown(B, TShiftState(), X, Y); }
  void Move(Integer X, Integer Y) { MouseMove(TShiftState(), X, Y); }
};

// Gives each test a fresh 200 x 100 label without an owner. The parser class is set before any
// text, since the test documents are written for the fake parser.
struct Label : ::testing::Test {
  void SetUp() override {
    FakeLog().Reset();
    L = std::make_unique<TTestLabel>(nullptr);
    L->GetTextSettings()->SetParserClass("TFakeParser");
    L->SetBounds(0, 0, 200, 100);
  }
  std::unique_ptr<TTestLabel> L;
  // Measures the current document in a fixed rectangle with fixed flags, so the result doesn't
  // depend on the label's own bounds or on its AutoSize and WordWrap.
  TRect DocRect() { return L->GetTextSettings()->GetClientRect(L->GetCanvas(), TRect(0, 0, 200, 100), L->GetFont(), false, true); }
};

TEST_F(Label, NewLinesParseOnceAndAutoSizeWithMargins) {
  L->SetAutoSize(true);
  // Resets after SetAutoSize so that the count covers the new text alone.
  FakeLog().Reset();
  L->GetLines()->SetText("N 100 20");
  EXPECT_EQ(FakeLog().Parses, 1);
  // The label hands over its lines with CR LF after each, the last one included.
  EXPECT_EQ(FakeLog().LastBytes, "N 100 20\r\n");
  // The document's 100 plus a 2-pixel margin on either side; the height is likewise 20 + 4 = 24.
  EXPECT_EQ(L->GetWidth(), 104);
  EXPECT_EQ(L->GetHeight(), 24);
  EXPECT_EQ(L->GetLeft(), 0);
}

TEST_F(Label, WithoutAutoSizeKeepsBounds) {
  L->GetLines()->SetText("N 100 20");
  EXPECT_EQ(L->GetWidth(), 200);
  EXPECT_EQ(L->GetHeight(), 100);
}

TEST_F(Label, LoadingDefersTheFirstParseToLoaded) {
  // While loading, the three setters below only store their values. Outside loading each of these
  // changes would cost a parse of its own.
  L->SetLoading(true);
  FakeLog().Reset();
  L->GetLines()->SetText("N 10 10");
  L->SetAlignment(agCenter);
  L->SetWordWrap(false);
  EXPECT_EQ(FakeLog().Parses, 0);
  // Loaded makes up for everything put off with a single parse.
  L->Loaded();
  EXPECT_EQ(FakeLog().Parses, 1);
  EXPECT_NE(L->GetTextSettings()->GetRoot(), nullptr);
}

TEST_F(Label, SettersReparseOnlyOnChange) {
  auto C = std::make_unique<TVyxTextContainer>(nullptr);
  C->GetItems()->Add()->GetLines()->SetText("N 1 1");
  L->GetLines()->SetText("N 2 2");
  struct TCase {
    const char* Id;
    std::function<void()> Run;
    Integer Parses;
  };
  // The cases run in order on one label and build on each other: each "Same" case repeats the
  // value set just before it. Index 3 costs no parse while there is no container to look it up in,
  // but it is kept, so the later change to 0 counts as a change.
  const TCase Cases[] = {
      {"AlignmentChanged", [&] { L->SetAlignment(agBottomRight); }, 1},
      {"AlignmentSame", [&] { L->SetAlignment(agBottomRight); }, 0},
      {"WordWrapChanged", [&] { L->SetWordWrap(false); }, 1},
      {"WordWrapSame", [&] { L->SetWordWrap(false); }, 0},
      {"IndexWithoutContainer", [&] { L->SetIndex(3); }, 0},
      {"ContainerLinked", [&] { L->SetContainer(C.get()); }, 1},
      {"IndexWithContainer", [&] { L->SetIndex(0); }, 1},
      {"IndexSame", [&] { L->SetIndex(0); }, 0},
      {"ParserChangedOverDocument", [&] { L->GetTextSettings()->SetParserClass("TOtherFakeParser"); }, 1},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Id);
    FakeLog().Reset();
    K.Run();
    EXPECT_EQ(FakeLog().Parses, K.Parses);
  }
  // The container is a local that goes before the fixture's label, so the link is cut while both
  // exist.
  L->SetContainer(nullptr);
}

TEST_F(Label, ShowsTheContainerItemOrItsOwnLines) {
  TVyxTextContainer C(nullptr);
  C.GetItems()->Add()->GetLines()->SetText("N 11 12");
  C.GetItems()->Add()->GetLines()->SetText("N 21 22");
  L->GetLines()->SetText("N 31 32");
  L->SetContainer(&C);
  struct TCase {
    Integer Index;
    TRect Expected;
  };
  // Any index outside the items shows the own lines; a negative one raises nothing.
  const TCase Cases[] = {{0, TRect(0, 0, 11, 12)}, {1, TRect(0, 0, 21, 22)}, {2, TRect(0, 0, 31, 32)},
                         {-1, TRect(0, 0, 31, 32)}, {-100, TRect(0, 0, 31, 32)}};
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Index);
    EXPECT_NO_THROW(L->SetIndex(K.Index));
    EXPECT_EQ(DocRect(), K.Expected);
    // LinkEmpty tells whether the container has no item to show. Only indexes 0 and 1 exist here,
    // so it must be true for 2 and for the negative ones.
    EXPECT_EQ(L->LinkEmpty(), K.Index < 0 || K.Index > 1);
  }
  L->SetContainer(nullptr);
}

// Collects the links reported through OnLinkClick; a link the label follows by itself must leave
// no entry here.
struct TClickLog {
  std::vector<String> Links;
  void Click(TMouseButton, TShiftState, const String& S) { Links.push_back(S); }
};

// A clicked link that names an item switches the label to that item; any other link, or any link
// while following is off, goes to the event.
TEST_F(Label, LinkClickSwitchesToTheNamedItem) {
  TVyxTextContainer C(nullptr);
  auto* A = C.GetItems()->Add();
  A->SetName("home");
  // One link matches the second item's name and the other matches none, so a single document
  // covers both outcomes.
  A->GetLines()->SetText("L next 10 10\nL nowhere 10 10");
  auto* B = C.GetItems()->Add();
  B->SetName("next");
  B->GetLines()->SetText("L home 10 10");
  TClickLog Log;
  L->OnLinkClick = TVyxLinkClickEvent::Bind<&TClickLog::Click>(&Log);
  L->SetContainer(&C);
  L->SetCheckContainerLinks(true);
  L->SetIndex(0);
  // Children take their places when painted; paint into a bitmap the size of the label.
  TBitmap Bmp;
  Bmp.SetWidth(200);
  Bmp.SetHeight(100);
  // The origin is (0, 0), so label coordinates and document coordinates are the same in the clicks
  // below.
  L->GetTextSettings()->Render(Bmp.GetCanvas(), TRect(0, 0, 200, 100), TPoint(0, 0), L->GetFont(), clWhite, false, true);

  // The first link is 10 high and a 2-pixel gap follows, so the second spans 12 to 22 and y = 17
  // falls inside it.
  L->Down(5, 17);  // the second link, 12 pixels down: names no item
  EXPECT_EQ(L->GetIndex(), 0);
  ASSERT_EQ(Log.Links.size(), 1u);
  EXPECT_EQ(Log.Links[0], "nowhere");

  L->Down(5, 5);  // "next"
  EXPECT_EQ(L->GetIndex(), 1);
  EXPECT_EQ(Log.Links.size(), 1u);  // no event for a followed link

  L->SetCheckContainerLinks(false);
  // The label now shows the second item, whose link does name an item. With following off it must
  // still go to the event and leave the index alone.
  L->Down(5, 5);  // "home", but following is off
  EXPECT_EQ(L->GetIndex(), 1);
  ASSERT_EQ(Log.Links.size(), 2u);
  EXPECT_EQ(Log.Links[1], "home");
  L->SetContainer(nullptr);
}

TEST_F(Label, HandCursorOverLinks) {
  L->GetLines()->SetText("L a 10 10");
  // Starts from a cursor that neither move should produce, so both expected values must have been
  // set by the moves. Off the link the label sets crDefault and doesn't bring back the earlier
  // cursor.
  L->SetCursor(crIBeam);
  L->Move(50, 50);
  EXPECT_EQ(L->GetCursor(), crDefault);
  L->Move(5, 5);
  EXPECT_EQ(L->GetCursor(), crHandPoint);
}

TEST_F(Label, VariablesAndRepeatsAreAskedWithTheLabelAsSender) {
  std::vector<TObject*> Senders;
  std::vector<String> Names;
  L->OnGetVariable = [&](TObject* S, const String& N) -> String {
    Senders.push_back(S);
    Names.push_back(N);
    return "answer";
  };
  std::vector<Integer> Repeats;
  L->OnRepeat = [&](TObject* S, Integer N) {
    Senders.push_back(S);
    Repeats.push_back(N);
  };
  // The parse runs inside SetText, so both callbacks have already been made when it returns, in
  // document order. The sender must be the label, not the text settings object that does the
  // parsing.
  L->GetLines()->SetText("V PRICE\nR 3");
  ASSERT_EQ(Senders.size(), 2u);
  EXPECT_EQ(Senders[0], L.get());
  EXPECT_EQ(Senders[1], L.get());
  EXPECT_EQ(Names, std::vector<String>{"PRICE"});
  EXPECT_EQ(Repeats, std::vector<Integer>{3});
  // The handler's return value has to reach the parser.
  EXPECT_EQ(FakeLog().Answers, std::vector<String>{"answer"});
}

TEST_F(Label, UnansweredVariableIsEmpty) {
  // With no handler assigned, the parser still gets one answer, an empty string.
  L->GetLines()->SetText("V PRICE");
  EXPECT_EQ(FakeLog().Answers, std::vector<String>{""});
}

TEST_F(Label, ItemChangeReparsesEveryLabelShowingTheContainer) {
  TVyxTextContainer C(nullptr);
  C.GetItems()->Add()->GetLines()->SetText("N 1 1");
  C.GetItems()->Add()->GetLines()->SetText("N 2 2");
  TTestLabel Other(nullptr);
  Other.GetTextSettings()->SetParserClass("TFakeParser");
  L->SetContainer(&C);
  Other.SetContainer(&C);
  Other.SetIndex(1);
  FakeLog().Reset();
  // Only item 0 changes, yet two parses are expected: the notice goes to every label linked to the
  // container, including the one showing item 1. That label must come out of its parse still at 2
  // x 2.
  C.GetItems()->GetItem(0)->GetLines()->SetText("N 5 6");
  EXPECT_EQ(FakeLog().Parses, 2);
  EXPECT_EQ(DocRect(), TRect(0, 0, 5, 6));
  EXPECT_EQ(Other.GetTextSettings()->GetClientRect(Other.GetCanvas(), TRect(0, 0, 9, 9), Other.GetFont(), false,
                                                   true),
            TRect(0, 0, 2, 2));
  L->SetContainer(nullptr);
  Other.SetContainer(nullptr);
}

TEST_F(Label, FreeingTheContainerClearsTheReference) {
  auto C = std::make_unique<TVyxTextContainer>(nullptr);
  C->GetItems()->Add()->GetLines()->SetText("N 1 1");
  L->GetLines()->SetText("N 9 9");
  L->SetContainer(C.get());
  EXPECT_EQ(DocRect(), TRect(0, 0, 1, 1));
  FakeLog().Reset();
  // Freeing the container clears the label's pointer but triggers no parse. Only the explicit
  // ReParse below falls back to the label's own lines, giving 9 x 9.
  C.reset();
  EXPECT_EQ(L->GetContainer(), nullptr);
  EXPECT_EQ(FakeLog().Parses, 0);  // the current document stays until the next parse
  L->ReParse();
  EXPECT_EQ(DocRect(), TRect(0, 0, 9, 9));
}

TEST_F(Label, FreeingTheLabelUnregistersItsLink) {
  TVyxTextContainer C(nullptr);
  {
    TTestLabel Gone(nullptr);
    Gone.SetContainer(&C);
    EXPECT_EQ(C.GetLinkCount(), 1);
  }
  EXPECT_EQ(C.GetLinkCount(), 0);
  C.GetItems()->Add();  // must not reach the freed label
}

// A label counts as empty here while it is transparent and has no text. An opaque one still has a
// background to paint, and a line of text also ends the emptiness.
TEST_F(Label, TransparentEmptyLabelIsEmpty) {
  EXPECT_TRUE(L->GetEmpty());
  L->SetTransparent(false);
  EXPECT_FALSE(L->GetEmpty());
  L->SetTransparent(true);
  L->GetLines()->Add("N 1 1");
  EXPECT_FALSE(L->GetEmpty());
}

// A handler inside the parse that changes the label's own lines or parser must not free the
// running parser; the label ends up showing the new lines with the new parser.
TEST_F(Label, HandlersThatChangeTheLabelDuringAParse) {
  bool Once = false;
  // Runs in the middle of the parse of "V X". Once keeps the changes from being made again if a
  // later parse asks for the variable too.
  L->OnGetVariable = [&](TObject*, const String&) -> String {
    if (!Once) {
      Once = true;
      L->GetTextSettings()->SetParserClass("TOtherFakeParser");
      L->GetLines()->SetText("N 40 30");
    }
    return "";
  };
  L->SetAutoSize(true);
  L->GetLines()->SetText("V X");
  EXPECT_EQ(FakeLog().FreedWhileParsing, 0);
  EXPECT_EQ(L->GetTextSettings()->GetParserClass(), "TOtherFakeParser");
  EXPECT_EQ(DocRect(), TRect(0, 0, 40, 30));
  // Auto size must follow the document that replaced the first one: 40 + 4 by 30 + 4.
  EXPECT_EQ(L->GetWidth(), 44);
  EXPECT_EQ(L->GetHeight(), 34);
}

TEST_F(Label, PublishedDefaults) {
  // Uses a fresh label because the fixture's one already has a changed parser class.
  TVyxTextLabel D(nullptr);
  EXPECT_EQ(D.GetAlignment(), agTopLeft);
  EXPECT_TRUE(D.GetWordWrap());
  EXPECT_TRUE(D.GetTransparent());
  EXPECT_TRUE(D.GetParentColor());
  EXPECT_FALSE(D.GetCheckContainerLinks());
  EXPECT_FALSE(D.GetAutoSize());
  for (const char* P : {"Lines", "TextSettings", "TextContainer", "TextIndex", "CheckContainerLinks", "WordWrap",
                        "Alignment", "AutoSize", "Transparent", "OnLinkClick", "OnGetVariable", "OnRepeat", "About"})
    EXPECT_TRUE(IsPublishedProp(&D, P)) << P;
  // The published sub-object must be the very object GetTextSettings returns; a copy would let
  // values set through type information miss the label.
  TObject* Settings = GetObjectProp(&D, "TextSettings");
  ASSERT_EQ(Settings, D.GetTextSettings());
  EXPECT_EQ(GetStrProp(Settings, "ParserClass"), DefaultParserClass()->ClassName());
}

}  // namespace
