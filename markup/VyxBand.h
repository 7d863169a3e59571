// The token band: an owning list of tokens with a cursor that may stand before the first token
// (Bof, -1) or after the last (Eof, -2). No operation raises.
#pragma once

#include <vector>

#include "VyxLex.h"

class TVyxTokenBand : public TObject {
  VYX_CLASS(TVyxTokenBand, TObject)
  static constexpr Integer BofPos = -1;
  static constexpr Integer EofPos = -2;

  TVyxTokenBand() = default;
  ~TVyxTokenBand() override;

  void Clear();
  // Both take ownership; a nil token is ignored.
  void Add(TVyxToken* Token);
  void Insert(TVyxToken* Token);
  // Frees the token under the cursor, which then stands on the one that followed.
  void Remove();
  void Next();
  void Prev();
  void First();
  void Last();
  Boolean Bof() const { return FCursor == BofPos; }
  Boolean Eof() const { return FCursor == EofPos; }

  TVyxToken* GetCurrent() const;
  TVyxToken* Current() const { return GetCurrent(); }
  TVyxToken* GetItem(Integer Index) const;
  TVyxToken* Item(Integer Index) const { return GetItem(Index); }
  Integer GetPos() const { return FCursor; }
  void SetPos(Integer Value) { FCursor = Value; }
  Integer Pos() const { return FCursor; }
  Integer Count() const { return Integer(FList.size()); }

 private:
  Boolean OnToken() const { return FCursor >= 0 && FCursor < Count(); }
  std::vector<TVyxToken*> FList;
  Integer FCursor = BofPos;
};
