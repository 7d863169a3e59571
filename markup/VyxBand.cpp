/*
 * Steps a cursor through a list of token pointers that the band deletes itself. Access under the
 * cursor goes through OnToken, so a position that SetPos placed outside the list yields no token,
 * and inserting or removing from there brings the cursor back to one of the two end marks.
 */
#include "VyxBand.h"

VYX_IMPLEMENT_CLASS(TVyxTokenBand)

TVyxTokenBand::~TVyxTokenBand() { Clear(); }

void TVyxTokenBand::Clear() {
  for (TVyxToken* T : FList) delete T;
  FList.clear();
  FCursor = BofPos;
}

void TVyxTokenBand::Add(TVyxToken* Token) {
  if (Token) FList.push_back(Token);
}

void TVyxTokenBand::Insert(TVyxToken* Token) {
  if (!Token) return;
  if (OnToken()) {
    // The new token takes the cursor's index and becomes current: with the cursor on 2, the former
    // item 2 becomes item 3.
    FList.insert(FList.begin() + FCursor, Token);
  } else if (FCursor == EofPos) {
    FList.push_back(Token);
    FCursor = Count() - 1;
  } else {
    // Bof, or a cursor set outside the list: the token goes first and the cursor stays before it.
    FList.insert(FList.begin(), Token);
    FCursor = BofPos;
  }
}

void TVyxTokenBand::Remove() {
  if (!OnToken()) {
    FCursor = EofPos;
    return;
  }
  delete FList[size_t(FCursor)];
  FList.erase(FList.begin() + FCursor);
  // The following token has slid into this index; there is none only when the last was removed.
  if (FCursor >= Count()) FCursor = EofPos;
}

void TVyxTokenBand::Next() {
  if (FList.empty() || FCursor == EofPos) return;
  if (FCursor == BofPos) FCursor = 0;
  else if (FCursor + 1 >= Count()) FCursor = EofPos;
  else ++FCursor;
}

void TVyxTokenBand::Prev() {
  if (FList.empty() || FCursor == BofPos) return;
  if (FCursor == EofPos || FCursor >= Count()) FCursor = Count() - 1;
  else if (FCursor == 0) FCursor = BofPos;
  else --FCursor;
}

void TVyxTokenBand::First() {
  if (!FList.empty()) FCursor = 0;
}

void TVyxTokenBand::Last() {
  if (!FList.empty()) FCursor = Count() - 1;
}

TVyxToken* TVyxTokenBand::GetCurrent() const { return OnToken() ? FList[size_t(FCursor)] : nullptr; }

TVyxToken* TVyxTokenBand::GetItem(Integer Index) const {
  return Index >= 0 && Index < Count() ? FList[size_t(Index)] : nullptr;
}
