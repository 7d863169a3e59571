// Small general containers: a map of string keys kept sorted for binary search, a hash table of
// such maps under a 16-bit Pearson-style hash, and a stack of untyped pointers.
#pragma once

#include <array>
#include <functional>

#include "Classes.h"

// A key; descendants add the value the key maps to.
class TVyxAssociation : public TCollectionItem {
  VYX_CLASS(TVyxAssociation, TCollectionItem)
  explicit TVyxAssociation(TCollection* Collection) : TCollectionItem(Collection) {}

  const String& GetKey() const { return FKey; }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { FKey = Value; }

 private:
  String FKey;
};

// Associations in ascending order of their keys under AnsiCompareText; no two keys equal.
class TVyxMap : public TCollection {
  VYX_CLASS(TVyxMap, TCollection)
  explicit TVyxMap(TClass ItemClass) : TCollection(ItemClass) {}
  TVyxMap() : TVyxMap(TVyxAssociation::StaticClass()) {}
  ~TVyxMap() override;

  // Index is the key's position, or where it would be inserted.
  Boolean Find(const String& Key, Integer& Index) const;
  // The association of an equal key, or a new one at its sorted place; either way re-spelt as Key.
  TVyxAssociation* Add(const String& Key);
  TVyxAssociation* GetItem(const String& Key) const;
  TVyxAssociation* Items(const String& Key) const { return GetItem(Key); }
  TVyxAssociation* Association(Integer Index) const {
    return static_cast<TVyxAssociation*>(TCollection::GetItem(Index));
  }
};

// Buckets that are maps; keys are stored upper-cased.
class TVyxHashTable : public TObject {
  VYX_CLASS(TVyxHashTable, TObject)
  using TRandTable = std::array<Byte, 256>;
  // Lets tests give the substitution table instead of the clock-seeded one (empty: the default).
  using TFillRandHook = std::function<void(TRandTable&)>;
  static void SetFillRandHook(TFillRandHook Hook);

  TVyxHashTable(Integer MaxSize, TClass ItemClass);
  ~TVyxHashTable() override;

  virtual Cardinal Hash(const String& Key) const;
  TVyxAssociation* Add(const String& Key);
  TVyxAssociation* GetItem(const String& Key) const;
  TVyxAssociation* Items(const String& Key) const { return GetItem(Key); }
  // The number of bucket slots (highest used bucket + 1), not the number of keys.
  Integer count() const { return FList->Count(); }
  void Clear();
  TVyxMap* Bucket(Integer Index) const;
  const TRandTable& Rand() const { return FRand; }

 private:
  void FillRand();

  TList* FList;
  Integer FMaxSize;
  TClass FItemClass;
  TRandTable FRand{};
};

// A stack of pointers it does not own.
class TVyxCustomStack : public TPersistent {
  VYX_CLASS(TVyxCustomStack, TPersistent)
  TVyxCustomStack();
  ~TVyxCustomStack() override;

  void Push(Pointer P);
  Pointer Pop();  // nullptr when empty
  Pointer GetTop() const;  // nullptr when empty
  void SetTop(Pointer P);  // nothing when empty
  Pointer Top() const { return GetTop(); }
  Boolean IsEmpty() const;
  void Clear();

 private:
  TList* FList;
};
