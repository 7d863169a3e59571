// The refine compiler, and the evaluator running the compiled code over a text: the input is the
// expression, a NUL, then the text.
#include "FuzzSupport.h"
#include "VyxBaseRefine.h"
#include "VyxREFINEParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String Expression, Text;
  vyxfuzz::Split(vyxfuzz::Bytes(Data, Size), Expression, Text);
  try {
    TSegment Code;
    String Messages;
    if (!VyxRefineCompile(Expression, &Code, &Messages)) return 0;
    TVyxRefineExecuter A;
    A.WholeWordsOnly = Size & 1;
    A.MatchCase = Size & 2;
    A.NearestLength = Integer(Size % 64);
    const Boolean ByText = A.ExecuteCode(&Code, " " + Text + " ");
    TVyxRefineExecuter B;
    B.WholeWordsOnly = A.WholeWordsOnly;
    B.MatchCase = A.MatchCase;
    B.NearestLength = A.NearestLength;
    TStringStream S(" " + Text + " ");
    if (B.ExecuteCodeByStream(&Code, &S) != ByText) abort();  // one answer, however the text comes
  } catch (Exception&) {
  }
  return 0;
}
