// The RTF control words the reader knows, each with a fixed code from 5 to 906 (codes 0 to 4 are
// the tape's own cells), in a hash table built once per process.
#pragma once

#include <string_view>

#include "VyxDataType.h"

class TVyxTerminalAssociation : public TVyxAssociation {
  VYX_CLASS(TVyxTerminalAssociation, TVyxAssociation)
  explicit TVyxTerminalAssociation(TCollection* Collection) : TVyxAssociation(Collection) {}

  Integer GetCode() const { return FCode; }
  Integer Code() const { return FCode; }
  void SetCode(Integer Value) { FCode = Value; }

 private:
  Integer FCode = 0;
};

class TVyxTerminalHashTable : public TVyxHashTable {
  VYX_CLASS(TVyxTerminalHashTable, TVyxHashTable)
  explicit TVyxTerminalHashTable(Integer MaxSize);

  TVyxTerminalAssociation* GetItem(const String& Key) const {
    return static_cast<TVyxTerminalAssociation*>(TVyxHashTable::GetItem(Key));
  }
  TVyxTerminalAssociation* Items(const String& Key) const { return GetItem(Key); }
  TVyxTerminalAssociation* Add(const String& Word, Integer Code);
};

constexpr Integer VyxRTFFirstControlWordCode = 5;
constexpr Integer VyxRTFLastControlWordCode = 906;

// The words in code order, the first with code 5.
const char* const* VyxRTFControlWords(Integer& Count);

inline constexpr std::string_view VyxRTFWords[] = {
#include "VyxRTFControlWords.inc"
};

// The code of a word known at compile time, for switches over cell codes; an unknown word does
// not compile.
consteval Integer RTFCode(std::string_view Word) {
  for (size_t I = 0; I < std::size(VyxRTFWords); ++I)
    if (VyxRTFWords[I] == Word) return VyxRTFFirstControlWordCode + Integer(I);
  throw "not an RTF control word";
}

// Builds the table when it does not exist yet; safe to call from several threads at once.
void MakeRTFLookupTable();
// The word's code, or -1; letter case is ignored.
Integer RTFLookup(const String& Word);

void VyxRTFLookupTableFinalization();
