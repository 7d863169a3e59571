// The plain-text lexer: one token per word with the blank that follows it, a NEWLINE tag per
// carriage return; a tab reads as eight blanks and a line feed is dropped.
#pragma once

#include "VyxLex.h"

class TVyxPlainTextLex : public TVyxLex {
  VYX_CLASS(TVyxPlainTextLex, TVyxLex)
  TVyxPlainTextLex() = default;
  TVyxToken* GetToken(TStream* Stream) override;
};
