/*
 * Implements string lookup at two levels and a pointer stack. The hash table upper-cases a key,
 * hashes it to a bucket number and hands the rest to the sorted map in that bucket, which is
 * created when its first key arrives. The map finds or inserts by binary search, so its order must
 * hold at all times.
 */
#include "VyxDataType.h"

#include <chrono>
#include <random>

#include "SysUtils.h"

VYX_IMPLEMENT_CLASS(TVyxAssociation)
VYX_IMPLEMENT_CLASS(TVyxMap)
VYX_IMPLEMENT_CLASS(TVyxHashTable)
VYX_IMPLEMENT_CLASS(TVyxCustomStack)

// ---- TVyxMap

TVyxMap::~TVyxMap() = default;

// Low ends as the insertion point. In A, C, E a search for D tests C, sets Low to 2, tests E, sets
// High to 1 and returns Index 2. On a match High falls below Low, which ends the loop.
Boolean TVyxMap::Find(const String& Key, Integer& Index) const {
  Integer Low = 0;
  Integer High = Count() - 1;
  Boolean Found = false;
  while (Low <= High) {
    const Integer Middle = (Low + High) / 2;
    const Integer C = AnsiCompareText(Association(Middle)->Key(), Key);
    if (C < 0) {
      Low = Middle + 1;
    } else {
      High = Middle - 1;
      if (C == 0) {
        Found = true;
        Low = Middle;
      }
    }
  }
  Index = Low;
  return Found;
}

TVyxAssociation* TVyxMap::Add(const String& Key) {
  TVyxAssociation* Result;
  Integer Index = 0;
  if (Count() == 0) {
    Result = static_cast<TVyxAssociation*>(TCollection::Add());
  } else if (Find(Key, Index)) {
    Result = Association(Index);
  } else {
    Result = static_cast<TVyxAssociation*>(TCollection::Insert(Index));
  }
  Result->SetKey(Key);
  return Result;
}

TVyxAssociation* TVyxMap::GetItem(const String& Key) const {
  Integer Index = 0;
  return Find(Key, Index) ? Association(Index) : nullptr;
}

// ---- TVyxHashTable

namespace {
TVyxHashTable::TFillRandHook& FillRandHook() {
  static TVyxHashTable::TFillRandHook Hook;
  return Hook;
}
}  // namespace

void TVyxHashTable::SetFillRandHook(TFillRandHook Hook) { FillRandHook() = std::move(Hook); }

TVyxHashTable::TVyxHashTable(Integer MaxSize, TClass ItemClass)
    : FList(new TList), FMaxSize(MaxSize), FItemClass(ItemClass) {
  FillRand();
}

TVyxHashTable::~TVyxHashTable() {
  Clear();
  delete FList;
}

void TVyxHashTable::FillRand() {
  if (FillRandHook()) {
    FillRandHook()(FRand);
    return;
  }
  std::minstd_rand Gen(static_cast<std::minstd_rand::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> Dist(0, 254);
  for (Byte& B : FRand) B = static_cast<Byte>(Dist(Gen));
}

// Two byte hashes run side by side from neighbouring seeds and form the high and low byte. A
// one-character key skips the table: "A" gives 65 * 256 + 66 = 16706, which is slot 6 when
// FMaxSize is 100. FMaxSize must not be 0.
Cardinal TVyxHashTable::Hash(const String& Key) const {
  if (Key.empty()) return 0;
  Cardinal H1 = static_cast<Byte>(Key[0]);
  Cardinal H2 = (H1 + 1) % 256;
  for (size_t I = 1; I < Key.size(); ++I) {
    const Cardinal C = static_cast<Byte>(Key[I]);
    H1 = FRand[(H1 ^ C) & 0xFF];
    H2 = FRand[(H2 ^ C) & 0xFF];
  }
  return (H1 * 256 + H2) % static_cast<Cardinal>(FMaxSize);
}

TVyxMap* TVyxHashTable::Bucket(Integer Index) const {
  if (Index < 0 || Index >= FList->Count()) return nullptr;
  return static_cast<TVyxMap*>(FList->Get(Index));
}

TVyxAssociation* TVyxHashTable::Add(const String& Key) {
  // Hashing the upper-cased key sends spellings that differ only in case to the same bucket;
  // GetItem has to do the same.
  const String Upper = AnsiUpperCase(Key);
  const Integer Index = static_cast<Integer>(Hash(Upper));
  TVyxMap* Map = Bucket(Index);
  if (Map == nullptr) {
    Map = new TVyxMap(FItemClass);
    // The list grows only as far as the highest bucket used. Slots skipped on the way hold
    // nullptr, which Bucket returns as "no map".
    if (FList->Count() <= Index) FList->SetCount(Index + 1);
    FList->Put(Index, Map);
  }
  return Map->Add(Upper);
}

TVyxAssociation* TVyxHashTable::GetItem(const String& Key) const {
  TVyxMap* Map = Bucket(static_cast<Integer>(Hash(AnsiUpperCase(Key))));
  return Map == nullptr ? nullptr : Map->GetItem(Key);
}

void TVyxHashTable::Clear() {
  // Unused slots are nullptr, and deleting those does nothing.
  for (Pointer P : *FList) delete static_cast<TVyxMap*>(P);
  FList->Clear();
}

// ---- TVyxCustomStack

TVyxCustomStack::TVyxCustomStack() : FList(new TList) {}

TVyxCustomStack::~TVyxCustomStack() {
  Clear();
  delete FList;
}

void TVyxCustomStack::Push(Pointer P) { FList->Add(P); }

Pointer TVyxCustomStack::Pop() {
  if (IsEmpty()) return nullptr;
  Pointer P = FList->Last();
  FList->Delete(FList->Count() - 1);
  return P;
}

Pointer TVyxCustomStack::GetTop() const { return IsEmpty() ? nullptr : FList->Last(); }

void TVyxCustomStack::SetTop(Pointer P) {
  if (!IsEmpty()) FList->Put(FList->Count() - 1, P);
}

Boolean TVyxCustomStack::IsEmpty() const { return FList == nullptr || FList->Count() == 0; }

void TVyxCustomStack::Clear() { FList->Clear(); }
