// The RTF scanner: any bytes give a tape of ready cells ending with the end cell, or an
// EConvertError for an overflowing parameter; then the table reader over the same bytes.
#include <cstdlib>

#include "FuzzSupport.h"
#include "VyxSimpleRTFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream S;
  vyxfuzz::Fill(S, Data, Size);
  TVyxRTFTape Tape;
  Tape.AddCell(rtfClosing);
  TVyxRTFScanner Scanner(&S, &Tape);
  try {
    Scanner.Execute();
  } catch (EConvertError&) {
    return 0;
  }
  const Integer N = Tape.Count();
  if (N < 2 || Tape[N - 1]->CellCode() != rtfClosing || Tape[N - 2]->CellCode() != rtfEOF) abort();
  Integer Depth = 0;
  for (Integer I = 0; I < N; ++I) {
    const TVyxRTFTapeCell* C = Tape[I];
    if (!C->Ready()) abort();
    if (C->CellCode() == rtfText && C->TextData().empty()) abort();
    Depth += C->CellCode() == rtfGroupStart;
  }
  if (Depth > Integer(Size)) abort();
  TVyxSimpleRTFParser P;
  S.SetPosition(0);
  P.Parse(&S, {}, {}, {}, {});
  if (P.Tape()->Count() != N) abort();
  return 0;
}
