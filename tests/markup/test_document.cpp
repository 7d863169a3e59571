// The node base and the container: measuring, painting, hit tests, the measurement cache, ownership,
// cloning and variables.
#include <gtest/gtest.h>

#include "MarkupTestUtil.h"
#include "VyxText.h"

using namespace markuptest;

namespace {

// The fixed size of one probe, in pixels.
struct TSized {
  Integer W, H;
};

// Builds a root with one probe per size, from top to bottom. The caller owns the root, and the
// root owns the probes.
TVyxParsedTextList* StackOf(std::initializer_list<TSized> Sizes) {
  auto* Root = new TVyxParsedTextList(nullptr);
  for (const auto& S : Sizes) Root->AddSubitem(new TProbe(Root, S.W, S.H));
  return Root;
}

// The cast is unchecked, so it may be used only where the child at that index is known to be a
// probe.
TProbe* ProbeAt(TVyxParsedTextList* L, Integer I) { return static_cast<TProbe*>(L->GetSubItem(I)); }

// Each test gets its own surface and font, so a font changed in one does not reach another.
// Measure and Paint pass the same two flags, because other flags would make the nodes measure
// again.
class Document : public ::testing::Test {
 protected:
  TSurface S;
  TRect Area{0, 0, 100, 100};
  TRect Measure(TVyxBaseText* N, const TRect& R) { return N->GetClientRect(S.Canvas(), R, &S.Font, false, true); }
  void Paint(TVyxBaseText* N, const TRect& R, TPoint Origin = TPoint()) {
    N->Render(S.Canvas(), R, Origin, &S.Font, clWhite, false, true, false);
  }
};

TEST_F(Document, EmptyContainerMeasuresZeroAndPaintsNothing) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({}));
  EXPECT_EQ(Measure(Root.get(), Area), TRect(0, 0, 0, 0));
  Paint(Root.get(), Area);
}

// Children are 2 pixels apart. Measuring skips the gap for the empty child: 5 + 2 + 7 = 14.
// Painting gives it one: the tops are 0, then 0 + 5 + 2 = 7, then 7 + 0 + 2 = 9.
TEST_F(Document, ZeroSizedChildAddsNoGapWhenMeasuredButOneWhenPainted) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{10, 5}, {0, 0}, {20, 7}}));
  EXPECT_EQ(Measure(Root.get(), Area), TRect(0, 0, 20, 5 + 2 + 7));
  Paint(Root.get(), Area, TPoint(3, 4));
  const TPoint Expected[] = {{0, 0}, {0, 7}, {0, 9}};
  for (Integer I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(ProbeAt(Root.get(), I)->GetPosInParent(), Expected[I]);
    // Must hold before the next line reads the first entry.
    ASSERT_EQ(ProbeAt(Root.get(), I)->Painted.size(), 1u);
    // Painted holds canvas positions, so the origin (3, 4) is added to the place in the parent.
    EXPECT_EQ(ProbeAt(Root.get(), I)->Painted[0], TPoint(3, 4 + Expected[I].Y));
  }
}

// The first child ends at 25 + 10 = 35, past the 20 of the wider second one. A position left from
// an earlier layout thus counts in the next measurement.
TEST_F(Document, WidthCountsTheChildsLastHorizontalOffset) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{10, 5}, {20, 7}}));
  ProbeAt(Root.get(), 0)->SetPosInParent(TPoint(25, 0));
  EXPECT_EQ(Measure(Root.get(), Area).Right, 35);
}

// The tops are 0, 8 and 16 in an area 10 high. The second child crosses the lower edge and is
// still painted; the third starts below it and is skipped.
TEST_F(Document, PaintingStopsBelowTheArea) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{10, 6}, {10, 6}, {10, 6}}));
  Paint(Root.get(), TRect(0, 0, 100, 10));
  EXPECT_EQ(ProbeAt(Root.get(), 0)->Painted.size(), 1u);
  EXPECT_EQ(ProbeAt(Root.get(), 1)->Painted.size(), 1u);
  EXPECT_EQ(ProbeAt(Root.get(), 2)->Painted.size(), 0u);
}

struct TVAlignCase {
  const char* Id;
  TVyxVAlign VAlign;
  Integer AreaHeight;
  Integer Expected;  // the child's top
};

class ContainerVAlign : public Document, public ::testing::WithParamInterface<TVAlignCase> {};

// Painting is what places the child and stores its position. The origin is (0, 0), so the stored
// and the painted point must agree.
TEST_P(ContainerVAlign, PlacesChildByItsVerticalAlignment) {
  const auto& C = GetParam();
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{30, 10}}));
  ProbeAt(Root.get(), 0)->VAlign = C.VAlign;
  Paint(Root.get(), TRect(0, 0, 100, C.AreaHeight));
  EXPECT_EQ(ProbeAt(Root.get(), 0)->GetPosInParent(), TPoint(0, C.Expected));
  EXPECT_EQ(ProbeAt(Root.get(), 0)->Painted.at(0), TPoint(0, C.Expected));
}

// The child is 10 high. In the middle of 25 it would start at 7.5 and of 23 at 6.5; halves go to
// the even number, so 8 and 6. At the bottom of 25 it starts at 15, and in an area of 5 the result
// of -5 is raised to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ContainerVAlign,
                         ::testing::Values(TVAlignCase{"MiddleHalfRoundsUpToEven", vaMiddle, 25, 8},
                                           TVAlignCase{"MiddleHalfRoundsDownToEven", vaMiddle, 23, 6},
                                           TVAlignCase{"MiddleEven", vaMiddle, 30, 10},
                                           TVAlignCase{"Bottom", vaBottom, 25, 15},
                                           TVAlignCase{"BottomTooLowClampsToZero", vaBottom, 5, 0},
                                           TVAlignCase{"Top", vaTop, 25, 0}, TVAlignCase{"None", vaNone, 25, 0}),
                         [](const auto& I) { return std::string(I.param.Id); });

struct THitCase {
  const char* Id;
  TPoint Point;
  Integer Expected;  // index of the probe hit, -1 for none
};

class HitTest : public Document, public ::testing::WithParamInterface<THitCase> {};

TEST_P(HitTest, EdgesAreInclusiveAndContainersNeverAnswerThemselves) {
  // Root 20 x 14: probe 0 at (0, 0) 10 x 5, probe 1 at (0, 7) 20 x 7.
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{10, 5}, {20, 7}}));
  // Comes first because it gives the probes the positions that the hit test goes by.
  Paint(Root.get(), Area);
  TVyxBaseText* Hit = Root->CheckMousePos(GetParam().Point, S.Canvas(), Area, &S.Font, false, true);
  const Integer E = GetParam().Expected;
  // A point inside the root that meets no probe must give null, not the root.
  EXPECT_EQ(Hit, E < 0 ? nullptr : Root->GetSubItem(E));
}

// Both edges belong to a child: probe 0 still answers at (10, 5) and probe 1 at (20, 14). The
// point (5, 6) falls between the bottom at 5 and the next top at 7, and (15, 2) lies to the right
// of probe 0.
INSTANTIATE_TEST_SUITE_P(Cases, HitTest,
                         ::testing::Values(THitCase{"TopLeft", {0, 0}, 0}, THitCase{"BottomRightEdge", {10, 5}, 0},
                                           THitCase{"GapBetweenChildren", {5, 6}, -1},
                                           THitCase{"InsideRootBesideChild", {15, 2}, -1},
                                           THitCase{"SecondChildFarCorner", {20, 14}, 1},
                                           THitCase{"OutsideRoot", {21, 0}, -1},
                                           THitCase{"AboveRoot", {0, -1}, -1}),
                         [](const auto& I) { return std::string(I.param.Id); });

// Inner starts at 4 + 2 = 6 and the leaf at (5, 3) inside it, so on the canvas the leaf runs from
// (5, 9) to (15, 19). The first point lies on its right edge, and the second is one pixel too far
// left.
TEST_F(Document, HitTestAddsTheOffsetsOfEveryAncestor) {
  auto Root = std::make_unique<TVyxParsedTextList>(nullptr);
  Root->AddSubitem(new TProbe(Root.get(), 50, 4));
  auto* Inner = static_cast<TVyxParsedTextList*>(Root->AddSubitem(new TVyxParsedTextList(Root.get())));
  auto* Leaf = static_cast<TProbe*>(Inner->AddSubitem(new TProbe(Inner, 10, 10)));
  Paint(Root.get(), Area);
  ASSERT_EQ(Inner->GetPosInParent(), TPoint(0, 6));
  Leaf->SetPosInParent(TPoint(5, 3));  // as a paragraph would place it
  EXPECT_EQ(Root->CheckMousePos(TPoint(15, 16), S.Canvas(), Area, &S.Font, false, true), Leaf);
  EXPECT_EQ(Root->CheckMousePos(TPoint(4, 16), S.Canvas(), Area, &S.Font, false, true), nullptr);
}

// A container that counts its measurements but still does the real work, unlike TProbe, whose size
// is fixed.
class TCountingList : public TVyxParsedTextList {
  VYX_CLASS(TCountingList, TVyxParsedTextList)
  using TVyxParsedTextList::TVyxParsedTextList;
  void CalcClientRect(TCanvas* C, const TRect& R, TFont* F, Boolean A, Boolean W) override {
    ++Measured;
    // Needed so that the children are measured and the container gets a size for the cache to
    // keep.
    inherited::CalcClientRect(C, R, F, A, W);
  }
  Integer Measured = 0;
};
VYX_IMPLEMENT_CLASS(TCountingList)

TEST_F(Document, CacheKeepsSizesUntilFlagsOrFontChange) {
  // Each later step changes one thing, so the count may rise by one at most: first a flag, then
  // the font's size, then its style. The changed flag stays true to the end, or it would itself
  // cause a measurement.
  TProbe Leaf(nullptr, 10, 5);
  Measure(&Leaf, Area);
  Measure(&Leaf, Area);
  EXPECT_EQ(Leaf.Measured, 1);
  S.Font.SetName("dejavu sans MONO");  // the same font, spelled in another case
  Measure(&Leaf, Area);
  EXPECT_EQ(Leaf.Measured, 1);
  Leaf.GetClientRect(S.Canvas(), Area, &S.Font, true, true);
  EXPECT_EQ(Leaf.Measured, 2);
  S.Font.SetSize(12);
  Leaf.GetClientRect(S.Canvas(), Area, &S.Font, true, true);
  EXPECT_EQ(Leaf.Measured, 3);
  S.Font.SetStyle(TFontStyles{fsBold});
  Leaf.GetClientRect(S.Canvas(), Area, &S.Font, true, true);
  EXPECT_EQ(Leaf.Measured, 4);
}

// The root measures 10 x 5. An offer within one pixel of that keeps the cached size; 12 wide or 7
// high is two pixels off and measures again.
TEST_F(Document, ContainerMeasuresAgainWhenOfferedAnotherSize) {
  TCountingList Root(nullptr);
  Root.AddSubitem(new TProbe(&Root, 10, 5));
  Measure(&Root, TRect(0, 0, 10, 5));
  Measure(&Root, TRect(0, 0, 11, 6));  // one pixel more is still its own size
  EXPECT_EQ(Root.Measured, 1);
  Measure(&Root, TRect(0, 0, 12, 5));
  EXPECT_EQ(Root.Measured, 2);
  Measure(&Root, TRect(0, 0, 10, 7));
  EXPECT_EQ(Root.Measured, 3);
  // The leaf is not measured again, since neither its font nor its flags changed, only the offered
  // area.
  EXPECT_EQ(ProbeAt(&Root, 0)->Measured, 1);  // the leaf's own cache held
}

TEST_F(Document, HostFontChangeRemeasuresRunsAfterARunWithItsOwnFont) {
  // The run after one with its own size met the same canvas font both times; it must still follow
  // the host's new font.
  TVyxParsedTextList Root(nullptr);
  auto* P = AddParagraph(&Root, {"xx "});
  // Gives this run its own 12 points, which the host's font does not affect. The run after it has
  // no size of its own and goes from 2 * 8 = 16 to 2 * 10 = 20 pixels; a stale cache would leave
  // it at 16.
  static_cast<TVyxText*>(P->GetSubItem(0))->SetFontSize("12");
  P->AddSubitem(new TVyxText("ab", P));
  Measure(&Root, Area);
  EXPECT_EQ(P->GetSubItem(1)->GetClientWidth(), 2 * CW);
  S.Font.SetSize(12);
  Measure(&Root, Area);
  EXPECT_EQ(P->GetSubItem(1)->GetClientWidth(), 2 * 10);  // 12 points: 10 pixels a character
}

TEST_F(Document, SubItemRangeAndReplacement) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{1, 1}, {2, 2}}));
  // Valid indexes run from 0 to the count less one. Writing has the same limits, so SetSubitem
  // cannot be used to append.
  EXPECT_THROW(Root->GetSubItem(2), EListError);
  EXPECT_THROW(Root->GetSubItem(-1), EListError);
  EXPECT_THROW(Root->SetSubitem(2, nullptr), EListError);
  // Writing replaces the pointer and leaves the old child alive for the caller.
  std::unique_ptr<TVyxBaseText> Old(Root->GetSubItem(0));
  // Created with the root as its parent, which the list does not have to be told separately.
  auto* New = new TProbe(Root.get(), 7, 7);
  Root->SetSubitem(0, New);
  EXPECT_EQ(Root->GetSubItem(0), New);
  EXPECT_EQ(static_cast<TProbe*>(Old.get())->W, 1);
  // Inserting moves the children behind it up by one and replaces none, so the count grows to 3.
  Root->InsertSubItem(0, new TProbe(Root.get(), 3, 3));
  EXPECT_EQ(ProbeAt(Root.get(), 0)->W, 3);
  EXPECT_EQ(Root->GetCount(), 3);
}

TEST_F(Document, ChopTakesTheNodeOutOfItsParent) {
  std::unique_ptr<TVyxParsedTextList> Root(StackOf({{1, 1}, {2, 2}, {3, 3}}));
  Root->GetSubItem(1)->Chop();
  // The list closes the gap: the third probe moves to index 1. Indexes kept from before Chop are
  // then out of date.
  ASSERT_EQ(Root->GetCount(), 2);
  EXPECT_EQ(ProbeAt(Root.get(), 1)->W, 3);
  // A root has no list to leave.
  StackOf({{1, 1}})->Chop();
}

// The class can be created but not measured or painted. A subclass has to override CalcClientRect
// and Render, as TProbe does.
TEST_F(Document, AbstractOperationsRaise) {
  TVyxPieceOfText Piece(nullptr);
  EXPECT_THROW(Piece.GetClientRect(S.Canvas(), Area, &S.Font, false, false), EAbstractError);
  EXPECT_THROW(Piece.Render(S.Canvas(), Area, TPoint(), &S.Font, clWhite, false, false, false), EAbstractError);
}

// Each property of the run gets a value that is easy to tell from the others, so that one left out
// or swapped in cloning shows up below.
TEST_F(Document, CloneCopiesTheWholeTree) {
  TVyxParsedTextList Root(nullptr);
  auto* P = AddParagraph(&Root, {"one ", "|", "two"}, "right");
  auto* T = static_cast<TVyxText*>(P->GetSubItem(0));
  T->SetLink(true);
  T->SetHREF("http://x/");
  T->SetFontFace("Arial");
  T->SetFontSize("14");
  T->SetBaseFontSize("3");
  T->SetFontColor(clRed);
  T->SetFontStyle(TFontStyles{fsItalic});
  T->SetSubscriptStyle(ssSuperscript);
  T->SetTextStyle(tsPColorRaised);
  T->SetLightColor(clYellow);
  T->SetLightDepth(3);
  T->SetShadowColor(clGreen);
  T->SetShadowDepth(4);
  auto* Rule = static_cast<TVyxLine*>(Root.AddSubitem(new TVyxLine(&Root)));
  Rule->SetLink(true);
  Rule->SetHREF("r");
  // Not zero, so that the check of the copy's position means something.
  Root.SetPosInParent(TPoint(9, 9));

  std::unique_ptr<TVyxBaseText> Copy(Root.Clone());
  auto* C = dynamic_cast<TVyxParsedTextList*>(Copy.get());
  ASSERT_NE(C, nullptr);
  // The exact class has to match; the cast above would also accept a subclass.
  EXPECT_EQ(C->ClassType(), TVyxParsedTextList::StaticClass());
  EXPECT_EQ(C->GetParent(), nullptr);
  EXPECT_EQ(C->GetPosInParent(), TPoint(0, 0));  // placement is not copied
  ASSERT_EQ(C->GetCount(), 2);
  auto* CP = dynamic_cast<TVyxParagraph*>(C->GetSubItem(0));
  ASSERT_NE(CP, nullptr);
  EXPECT_NE(CP, P);
  EXPECT_EQ(CP->GetParent(), C);
  // Alignment is kept in capitals, although it was given as "right".
  EXPECT_EQ(CP->GetAlignTxt(), "RIGHT");
  // Each copied child must point to the copied paragraph. A link left on the source would tie the
  // two trees together.
  for (Integer I = 0; I < CP->GetCount(); ++I) EXPECT_EQ(CP->GetSubItem(I)->GetParent(), CP);
  auto* CT = dynamic_cast<TVyxText*>(CP->GetSubItem(0));
  ASSERT_NE(CT, nullptr);
  // Checked directly because the writer is not given the base font size.
  EXPECT_EQ(CT->GetBaseFontSize(), "3");
  EXPECT_EQ(CT->GetSubscriptStyle(), ssSuperscript);
  // Everything the writer sees is the same.
  TRecordingWriter A, B;
  Root.Store(&A);
  C->Store(&B);
  // Equal recordings alone could both lack a value, so two expected pieces are also looked up
  // literally.
  EXPECT_EQ(A.Joined(), B.Joined());
  // The colors appear as plain numbers with red in the lowest byte: clRed is 255, clYellow 65535
  // and clGreen 32768. The 3 and the last 4 are the two depths, and the text keeps its trailing
  // blank.
  EXPECT_NE(A.Joined().find("Text(one ,1,http://x/,Arial,14,255,2,2,4,65535,3,32768,4)"), std::string::npos)
      << A.Joined();
  EXPECT_NE(A.Joined().find("Link(r)|HLine|/Link"), std::string::npos);
}

// ---- Variables ----

struct TVarCase {
  const char* Id;
  const char* Value;
  bool IsVar;
  const char* Asked;  // the name the callback gets, when a variable
};

class Variables : public ::testing::TestWithParam<TVarCase> {};

TEST_P(Variables, NameIsUpperCasedWithoutTheTildes) {
  const auto& C = GetParam();
  EXPECT_EQ(IsVariable(C.Value), C.IsVar);
  if (!C.IsVar) return;
  std::vector<String> Asked;
  TVyxGetVariableEvent Ev = [&](TObject*, const String& Name) -> String {
    Asked.push_back(Name);
    // The brackets show that the callback's answer is returned as it is, not the name.
    return "<" + Name + ">";
  };
  EXPECT_EQ(GetVariable(nullptr, C.Value, Ev), "<" + String(C.Asked) + ">");
  // One call per value, so a callback with side effects runs just once.
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], C.Asked);
  // Without a callback the result is empty text, not the variable's name.
  EXPECT_EQ(GetVariable(nullptr, C.Value, TVyxGetVariableEvent()), "");
}

// The two tildes must come first, and they are enough by themselves: "~~" is a variable with an
// empty name. Capitals follow the code page, so \xE9 becomes \xC9.
INSTANTIATE_TEST_SUITE_P(Cases, Variables,
                         ::testing::Values(TVarCase{"Named", "~~price", true, "PRICE"},
                                           TVarCase{"TildesAlone", "~~", true, ""},
                                           TVarCase{"CodePageLetters", "~~pr\xE9is", true, "PR\xC9IS"},
                                           TVarCase{"SingleTilde", "~price", false, nullptr},
                                           TVarCase{"TildesFurtherOn", "a~~b", false, nullptr},
                                           TVarCase{"OneChar", "~", false, nullptr},
                                           TVarCase{"Empty", "", false, nullptr}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(ApplyVariables, RunsAndParagraphsResolveTheirValuesInOrder) {
  TVyxParsedTextList Root(nullptr);
  auto* P = AddParagraph(&Root, {"~~text"}, "~~align");
  auto* T = static_cast<TVyxText*>(P->GetSubItem(0));
  T->SetHREF("~~href");
  T->SetFontFace("~~face");
  T->SetFontSize("~~size");
  auto* Rule = static_cast<TVyxLine*>(P->AddSubitem(new TVyxLine(P)));
  Rule->SetHREF("~~rule");
  std::vector<std::pair<TObject*, String>> Asked;
  Root.ApplyVariables([&](TObject* Sender, const String& Name) -> String {
    Asked.push_back({Sender, Name});
    // ALIGN and SIZE get usable values, so the results can be read back through GetAlign and
    // GetFontSize; the other names are echoed with a "v".
    return Name == "ALIGN" ? "center" : Name == "SIZE" ? "12" : Name.empty() ? "" : "v" + Name;
  });
  // The order is part of the contract: within a run the link, face and size come before the text,
  // and a paragraph asks for its own alignment after all its children. The sender is the node that
  // holds the value, not the root.
  const std::vector<std::pair<TObject*, String>> Expected = {
      {T, "HREF"}, {T, "FACE"}, {T, "SIZE"}, {T, "TEXT"}, {Rule, "RULE"}, {P, "ALIGN"}};
  EXPECT_EQ(Asked, Expected);
  EXPECT_EQ(T->GetText(), "vTEXT");
  EXPECT_EQ(T->GetHREF(), "vHREF");
  EXPECT_EQ(T->GetFontFace(), "vFACE");
  EXPECT_EQ(T->GetFontSize(), "12");
  EXPECT_EQ(Rule->GetHREF(), "vRULE");
  EXPECT_EQ(P->GetAlign(), paCenter);
  // An unanswered variable becomes empty text.
  auto* Gone = static_cast<TVyxText*>(P->AddSubitem(new TVyxText("~~gone", P)));
  // Only values that still begin with tildes are replaced. T was resolved in the first pass and
  // keeps its text; the variable's name is gone after that, so a second pass cannot give it a new
  // value.
  Root.ApplyVariables(TVyxGetVariableEvent());
  EXPECT_EQ(Gone->GetText(), "");
  EXPECT_EQ(T->GetText(), "vTEXT");
}

// Replaces itself in its parent's list while variables are applied, as a repeat block does.
class TSelfReplacing : public TVyxPieceOfText {
  VYX_CLASS(TSelfReplacing, TVyxPieceOfText)
  using TVyxPieceOfText::TVyxPieceOfText;
  void ApplyVariables(TVyxGetVariableEvent) override {
    // Kept in a local variable, because the list is needed while this node is being replaced and
    // deleted.
    TVyxParsedTextList* P = FParent;
    for (Integer I = 0; I < P->GetCount(); ++I)
      if (P->GetSubItem(I) == this) {
        // SetSubitem leaves the old child alive, so this node has to delete itself once it is out
        // of the list.
        P->SetSubitem(I, new TProbe(P, 1, 1));
        P->AddSubitem(new TSelfReplacing(P));  // added during the walk: not visited
        // The last use of this object: the function must return at once, without touching a
        // member.
        delete this;
        return;
      }
  }
};
VYX_IMPLEMENT_CLASS(TSelfReplacing)

TEST(ApplyVariables, ChildMayReplaceItselfDuringTheWalk) {
  // The walk starts with two children. It has to read each one from the list by index and stop at
  // the starting count; if it also visited the appended node, that one would append another and
  // the walk would not end.
  TVyxParsedTextList Root(nullptr);
  Root.AddSubitem(new TSelfReplacing(&Root));
  auto* After = static_cast<TVyxText*>(Root.AddSubitem(new TVyxText("~~x", &Root)));
  Root.ApplyVariables([](TObject*, const String&) -> String { return "y"; });
  // Three children means one replacement in place and one append, so the new node did not run.
  ASSERT_EQ(Root.GetCount(), 3);
  EXPECT_NE(dynamic_cast<TProbe*>(Root.GetSubItem(0)), nullptr);
  EXPECT_EQ(After->GetText(), "y");
  EXPECT_NE(dynamic_cast<TSelfReplacing*>(Root.GetSubItem(2)), nullptr);
}

}  // namespace
