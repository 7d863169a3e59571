// The RTF scanner: one pass over the stream, writing the tape's cells.
#pragma once

#include "VyxRTFTape.h"

class TVyxRTFScanner : public TObject {
  VYX_CLASS(TVyxRTFScanner, TObject)
  // Neither is owned.
  TVyxRTFScanner(TStream* Stream, TVyxRTFTape* Tape);

  // Scans from the stream's position to its end and ends the tape with the end cell. A control
  // word parameter outside the 32-bit range raises EConvertError; the stream is then left where
  // scanning stopped.
  void Execute();
  // EOF is a macro of the C library.
  Boolean GetEOF() const { return FEOF; }
  Boolean Eof() const { return FEOF; }

  // The next byte that is neither CR nor LF; 0 and EOF at the end.
  Char GetNextChar();

 protected:
  void ParseControlWord();
  void ParsePlainText();

 private:
  Boolean ControlWord();
  Boolean UnknownGroup();
  void SkipGroup();
  Int64 ReadRaw(Int64 Count, String& Bytes);

  Boolean FEOF = false;
  TStream* FStream;
  TVyxRTFTape* FTape;
  // The stream's bytes from the start position, read at once; FPos indexes them.
  String FBuffer;
  size_t FPos = 0;
};
