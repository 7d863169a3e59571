// Pointer lists: TList, TObjectList, TClassList, TThreadList, and the ordered lists TStack/TQueue
// with their object forms.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "SysUtils.h"

// How string lists and thread lists treat an item that is already there.
enum TDuplicates { dupIgnore, dupAccept, dupError };

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Negative when Item1 sorts before Item2, 0 when equal, positive after.
using TListSortCompare = std::function<Integer(Pointer Item1, Pointer Item2)>;

inline constexpr Integer MaxListSize = INT_MAX / 16;

// A list of untyped pointers. Index errors raise EListError "List index out of bounds (%d)".
//
// Notify is called for every pointer that enters (lnAdded) or leaves the list (lnDeleted by Delete,
// Remove, Clear, Put; lnExtracted by Extract); nil entries are not notified. The destructor clears
// the list, but a C++ destructor cannot reach an override: a subclass that overrides Notify calls
// Clear() in its own destructor.
class TList : public TObject {
  VYX_CLASS(TList, TObject)
  TList() = default;
  ~TList() override;

  Integer Add(Pointer Item);
  void Insert(Integer Index, Pointer Item);
  void Delete(Integer Index);
  Integer Remove(Pointer Item);  // the index it had, -1 when absent
  Pointer Extract(Pointer Item);  // nil when absent; not freed by owning lists
  Integer IndexOf(Pointer Item) const;  // the first occurrence, -1 when absent
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  void Pack();  // removes the nil entries
  void Sort(const TListSortCompare& Compare);
  virtual void Clear();
  Pointer First() const;  // raises EListError on an empty list
  Pointer Last() const;
  TList* Expand();  // grows the capacity when the list is full
  // Copies Source's items (laCopy).
  void Assign(TList* Source);

  Pointer Get(Integer Index) const;
  void Put(Integer Index, Pointer Item);  // the old item is notified as deleted
  Pointer Items(Integer Index) const { return Get(Index); }
  void SetItems(Integer Index, Pointer Item) { Put(Index, Item); }
  Pointer operator[](Integer Index) const { return Get(Index); }
  Integer GetCount() const { return Integer(FList.size()); }
  Integer Count() const { return GetCount(); }
  // Growing adds nil entries; shrinking deletes the items past the new count.
  void SetCount(Integer NewCount);
  Integer GetCapacity() const { return FCapacity; }
  Integer Capacity() const { return FCapacity; }
  void SetCapacity(Integer NewCapacity);  // below Count raises "List capacity out of bounds (%d)"
  // The items as an array of Count pointers (valid until the list changes).
  Pointer* List() { return FList.data(); }

  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

  // Raises EListError with Format(Msg, {Data}).
  [[noreturn]] static void Error(const String& Msg, Integer Data);

 protected:
  virtual void Notify(Pointer Ptr, TListNotification Action);
  virtual void Grow();
  void CheckIndex(Integer Index) const;

 private:
  std::vector<Pointer> FList;
  Integer FCapacity = 0;
};

// A list of objects that frees them when they leave it while OwnsObjects is true (the default).
class TObjectList : public TList {
  VYX_CLASS(TObjectList, TList)
  TObjectList() = default;
  explicit TObjectList(Boolean AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  ~TObjectList() override;

  Integer Add(TObject* AObject) { return TList::Add(AObject); }
  void Insert(Integer Index, TObject* AObject) { TList::Insert(Index, AObject); }
  Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
  Integer IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }
  // The index of the first object of AClass (or, unless AExact, of a descendant) from AStartAt, or -1.
  Integer FindInstanceOf(TClass AClass, Boolean AExact = true, Integer AStartAt = 0) const;
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }

  TObject* GetItem(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
  void SetItem(Integer Index, TObject* AObject) { Put(Index, AObject); }
  TObject* Items(Integer Index) const { return GetItem(Index); }
  void SetItems(Integer Index, TObject* AObject) { Put(Index, AObject); }
  TObject* operator[](Integer Index) const { return GetItem(Index); }
  // The item as T (a checked cast; nil stays nil).
  template <class T>
  T* ItemAs(Integer Index) const { return As<T>(GetItem(Index)); }

  Boolean GetOwnsObjects() const { return FOwnsObjects; }
  Boolean OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(Boolean Value) { FOwnsObjects = Value; }

 protected:
  void Notify(Pointer Ptr, TListNotification Action) override;

 private:
  Boolean FOwnsObjects = true;
};

// A list of class references.
class TClassList : public TList {
  VYX_CLASS(TClassList, TList)
  Integer Add(TClass AClass) { return TList::Add(const_cast<TClassInfo*>(AClass)); }
  void Insert(Integer Index, TClass AClass) { TList::Insert(Index, const_cast<TClassInfo*>(AClass)); }
  Integer Remove(TClass AClass) { return TList::Remove(const_cast<TClassInfo*>(AClass)); }
  TClass Extract(TClass Item) { return static_cast<TClass>(TList::Extract(const_cast<TClassInfo*>(Item))); }
  Integer IndexOf(TClass AClass) const { return TList::IndexOf(const_cast<TClassInfo*>(AClass)); }
  TClass First() const { return static_cast<TClass>(TList::First()); }
  TClass Last() const { return static_cast<TClass>(TList::Last()); }
  TClass GetItem(Integer Index) const { return static_cast<TClass>(Get(Index)); }
  void SetItem(Integer Index, TClass AClass) { Put(Index, const_cast<TClassInfo*>(AClass)); }
  TClass Items(Integer Index) const { return GetItem(Index); }
  TClass operator[](Integer Index) const { return GetItem(Index); }
};

// A TList guarded by a lock. LockList locks and returns the list; UnlockList releases it. The lock
// is recursive, so a thread holding it may call Add or Remove.
class TThreadList : public TObject {
  VYX_CLASS(TThreadList, TObject)
  TThreadList() = default;
  ~TThreadList() override;

  void Add(Pointer Item);  // Duplicates decides about an item already there (dupIgnore by default)
  void Remove(Pointer Item);  // every occurrence, as the VCL's
  void Clear();
  TList* LockList();
  void UnlockList();

  TDuplicates GetDuplicates() const { return FDuplicates; }
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

 private:
  std::recursive_mutex FLock;
  TList FList;
  TDuplicates FDuplicates = dupIgnore;
};

// Contnrs' ordered lists: a stack (last in, first out) and a queue (first in, first out).
// Pop and Peek on an empty list return nil.
class TOrderedList : public TObject {
  VYX_CLASS(TOrderedList, TObject)
  ~TOrderedList() override;
  Integer Count() const { return FList.Count(); }
  Boolean AtLeast(Integer ACount) const { return FList.Count() >= ACount; }
  Pointer Push(Pointer AItem);
  Pointer Pop();
  Pointer Peek() const;

 protected:
  TOrderedList() = default;
  virtual void PushItem(Pointer AItem) = 0;
  virtual Pointer PopItem();
  virtual Pointer PeekItem() const;
  TList* List() { return &FList; }
  const TList* List() const { return &FList; }

 private:
  TList FList;
};

class TStack : public TOrderedList {
  VYX_CLASS(TStack, TOrderedList)
  TStack() = default;

 protected:
  void PushItem(Pointer AItem) override;
};

class TQueue : public TOrderedList {
  VYX_CLASS(TQueue, TOrderedList)
  TQueue() = default;

 protected:
  void PushItem(Pointer AItem) override;
};

// The object forms do not own their items: Pop hands the object back to the caller.
class TObjectStack : public TStack {
  VYX_CLASS(TObjectStack, TStack)
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TStack::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TStack::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TStack::Peek()); }
};

class TObjectQueue : public TQueue {
  VYX_CLASS(TObjectQueue, TQueue)
  TObject* Push(TObject* AObject) { return static_cast<TObject*>(TQueue::Push(AObject)); }
  TObject* Pop() { return static_cast<TObject*>(TQueue::Pop()); }
  TObject* Peek() const { return static_cast<TObject*>(TQueue::Peek()); }
};
