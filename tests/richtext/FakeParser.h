// A parser whose documents have sizes known by hand, for the rich-text control tests. Its input
// is one command a line:
//   N w h        a piece of w x h pixels
//   L href w h   a link of w x h pixels
//   F h          a piece as wide as the layout rectangle, h high
//   A href       a 10-high link, 10 wide when laid out with AutoSize, 40 without
//   V name       asks OnGetVariable for name
//   R n          raises OnRepeat with n
//   X            fails the parse
// Children stack vertically with the container's 2-pixel gap.
#pragma once

#include <functional>
#include <vector>

#include "VyxParser.h"

struct TFakeLog {
  Integer Parses = 0;
  String LastBytes;
  std::vector<String> Answers;
  std::vector<TObject*> Senders;
  std::vector<Integer> Repeats;
  Integer Live = 0;             // parsers alive
  Integer FreedWhileParsing = 0;
  // Runs inside every parse after the commands, with the parser as argument.
  std::function<void()> DuringParse;
  void Reset() {
    const Integer K = Live;
    *this = TFakeLog();
    Live = K;
  }
};
TFakeLog& FakeLog();

class TFakeParser : public TVyxParser {
  VYX_CLASS(TFakeParser, TVyxParser)
  TFakeParser();
  ~TFakeParser() override;
  TVyxParsedTextList* Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                            TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                            TVyxRepeatEvent OnRepeat) override;

 private:
  bool FParsing = false;
};

// A second class, so that tests can switch between two fake parsers.
class TOtherFakeParser : public TFakeParser {
  VYX_CLASS(TOtherFakeParser, TFakeParser)
  TOtherFakeParser() = default;
};

// Registers both fake parsers (not as default) for the whole test run.
void RegisterFakeParsers();
