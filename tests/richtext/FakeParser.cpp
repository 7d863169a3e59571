/*
 * Turns a script of one-letter commands into a flat tree of stub nodes with sizes known in
 * advance, and notes what happened on the way. Parse reads the rest of the stream, hangs a node
 * under a fresh root for each piece command, and passes variable and repeat commands to the
 * caller's events as it meets them. The counts go to one log shared by all parser objects, so a
 * test has to reset it before it relies on them. A global test environment registers the parser
 * classes before the first test runs.
 */
#include "FakeParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

class TFakeNode : public TVyxPieceOfText {
  VYX_CLASS(TFakeNode, TVyxPieceOfText)
  explicit TFakeNode(TVyxParsedTextList* Parent) : TVyxPieceOfText(Parent) {}
  enum { Fixed, Fill, AutoDependent } Mode = Fixed;
  Integer W = 0, H = 0;
  Boolean NeedReCalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) override { return true; }
  void CalcClientRect(TCanvas*, const TRect& Rect, TFont*, Boolean AutoSize, Boolean) override {
    FClientWidth = Mode == Fill ? Rect.Width() : Mode == AutoDependent ? (AutoSize ? 10 : 40) : W;
    FClientHeight = H;
  }
  void Render(TCanvas* Canvas, const TRect&, const TPoint& Origin, TFont*, TColor, Boolean, Boolean,
              Boolean) override {
    // A piece paints as a solid block of exactly its measured size, blue for a link and black
    // otherwise, so a single pixel shows what lies there.
    Canvas->GetBrush()->SetColor(GetLink() ? clBlue : clBlack);
    Canvas->FillRect(Bounds(Origin.X, Origin.Y, FClientWidth, FClientHeight));
  }
};

class TFakeRoot : public TVyxParsedTextList {
  VYX_CLASS(TFakeRoot, TVyxParsedTextList)
  explicit TFakeRoot(TVyxParsedTextList* Parent) : TVyxParsedTextList(Parent) {}
  // Children sizes may depend on the rectangle and flags: always measure again.
  Boolean NeedReCalcClientRect(TCanvas*, const TRect&, TFont*, Boolean, Boolean) override { return true; }
};

struct TFakeEnvironment : ::testing::Environment {
  void SetUp() override { RegisterFakeParsers(); }
};
// Runs while static objects are built, hence before the tests start. The test framework owns the
// environment and deletes it, so nothing else may.
[[maybe_unused]] auto* const Env = ::testing::AddGlobalTestEnvironment(new TFakeEnvironment);

}  // namespace

VYX_IMPLEMENT_CLASS(TFakeNode)
VYX_IMPLEMENT_CLASS(TFakeRoot)
VYX_IMPLEMENT_CLASS(TFakeParser)
VYX_IMPLEMENT_CLASS(TOtherFakeParser)

TFakeLog& FakeLog() {
  static TFakeLog L;
  return L;
}

TFakeParser::TFakeParser() { ++FakeLog().Live; }

TFakeParser::~TFakeParser() {
  --FakeLog().Live;
  // The flag is set only while Parse is running, so this counts a parser that is deleted from
  // inside one of its own events or DuringParse.
  if (FParsing) ++FakeLog().FreedWhileParsing;
}

TVyxParsedTextList* TFakeParser::Parse(TStream* Stream, TVyxGraphicErrorEvent, TVyxGetVariableEvent OnGetVariable,
                                       TVyxEmbdControlEvent, TVyxRepeatEvent OnRepeat) {
  TFakeLog& Log = FakeLog();
  ++Log.Parses;
  // Counts from the current position, so LastBytes holds what the caller left unread and not
  // always the whole stream.
  const Int64 N = Stream->GetSize() - Stream->GetPosition();
  String Bytes(size_t(N), '\0');
  Stream->ReadBuffer(Bytes.data(), N);
  Log.LastBytes = Bytes;
  FParsing = true;
  // Clears the flag on a throw too, as with the X command or an event that raises. Otherwise a
  // later, regular delete would count as freed while parsing.
  struct Done {
    bool& F;
    ~Done() { F = false; }
  } D{FParsing};
  // Owns the half-built tree until release at the end, so a failed parse frees it. After that it
  // belongs to the caller.
  auto Root = std::make_unique<TFakeRoot>(nullptr);
  std::istringstream In(Bytes);
  String Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::istringstream L(Line);
    String Cmd;
    if (!(L >> Cmd)) continue;
    auto Add = [&](bool Link, const String& Href) {
      auto* P = new TFakeNode(Root.get());
      P->SetLink(Link);
      P->SetHREF(Href);
      Root->AddSubitem(P);
      return P;
    };
    String S;
    if (Cmd == "N") {
      auto* P = Add(false, "");
      L >> P->W >> P->H;
    } else if (Cmd == "L") {
      L >> S;
      auto* P = Add(true, S);
      L >> P->W >> P->H;
    } else if (Cmd == "F") {
      auto* P = Add(false, "");
      P->Mode = TFakeNode::Fill;
      L >> P->H;
    } else if (Cmd == "A") {
      L >> S;
      auto* P = Add(true, S);
      P->Mode = TFakeNode::AutoDependent;
      P->H = 10;
    } else if (Cmd == "V") {
      L >> S;
      Log.Answers.push_back(OnGetVariable(this, S));
    } else if (Cmd == "R") {
      Integer K = 0;
      L >> K;
      OnRepeat(this, K);
    } else if (Cmd == "X") {
      throw Exception("fake parse failure");
    }
  }
  if (Log.DuringParse) Log.DuringParse();
  return Root.release();
}

void RegisterFakeParsers() {
  // Each class is looked up before it is registered, so a repeated call adds no second entry.
  if (!FindParserClass("TFakeParser")) RegisterParser(TFakeParser::StaticClass(), {"FAKE"}, false);
  if (!FindParserClass("TOtherFakeParser")) RegisterParser(TOtherFakeParser::StaticClass(), {"FAKE2"}, false);
}
