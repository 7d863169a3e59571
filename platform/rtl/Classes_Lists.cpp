/*
 * Implements a list of untyped pointers and the object, thread-safe, stack and queue variants
 * built on it. TList reports items that come and go through the virtual Notify, and TObjectList
 * uses that hook to free what it owns. TThreadList puts a recursive lock around an inner list. The
 * stack and queue share Pop and Peek, which work at the end of the list, and differ in where
 * PushItem puts a new item.
 */
#include "Classes_Lists.h"

#include <algorithm>

VYX_IMPLEMENT_CLASS(TList)
VYX_IMPLEMENT_CLASS(TObjectList)
VYX_IMPLEMENT_CLASS(TClassList)
VYX_IMPLEMENT_CLASS(TThreadList)
VYX_IMPLEMENT_CLASS(TOrderedList)
VYX_IMPLEMENT_CLASS(TStack)
VYX_IMPLEMENT_CLASS(TQueue)
VYX_IMPLEMENT_CLASS(TObjectStack)
VYX_IMPLEMENT_CLASS(TObjectQueue)

static const char* const SListIndexError = "List index out of bounds (%d)";
static const char* const SListCapacityError = "List capacity out of bounds (%d)";
static const char* const SListCountError = "List count out of bounds (%d)";

// ---- TList ----

TList::~TList() { Clear(); }

// Does not return: the callers rely on the exception to stop before they touch the list.
void TList::Error(const String& Msg, Integer Data) { throw EListError(Msg, {Data}); }

void TList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

// From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, and then grows by a quarter, so 76
// becomes 95.
void TList::Grow() {
  Integer delta;
  if (FCapacity > 64) delta = FCapacity / 4;
  else if (FCapacity > 8) delta = 16;
  else delta = 4;
  SetCapacity(FCapacity + delta);
}

void TList::SetCapacity(Integer NewCapacity) {
  // Capacity cannot cut off items, so lower the count first, as Clear does.
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  if (NewCapacity < FCapacity) {
    FList.shrink_to_fit();
  }
  FList.reserve(size_t(NewCapacity));
  FCapacity = NewCapacity;
}

void TList::SetCount(Integer NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error(SListCountError, NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > GetCount()) {
    // The added slots are nullptr and cause no Notify.
    FList.resize(size_t(NewCount), nullptr);
  } else {
    // Shrinking goes through Delete, last item first, so that Notify runs for the non-null items
    // and an owning list frees them.
    for (Integer i = GetCount() - 1; i >= NewCount; --i) Delete(i);
  }
}

Integer TList::Add(Pointer Item) {
  Integer result = GetCount();
  if (result == FCapacity) Grow();
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return result;
}

void TList::Insert(Integer Index, Pointer Item) {
  // An Index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
  if (GetCount() == FCapacity) Grow();
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
  CheckIndex(Index);
  Pointer item = FList[size_t(Index)];
  // The slot is gone before Notify runs, so an object that removes itself from this list while
  // being freed is not found a second time.
  FList.erase(FList.begin() + Index);
  if (item) Notify(item, lnDeleted);
}

Integer TList::Remove(Pointer Item) {
  Integer result = IndexOf(Item);
  if (result >= 0) Delete(result);
  return result;
}

Pointer TList::Extract(Pointer Item) {
  Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  Pointer result = FList[size_t(i)];
  FList.erase(FList.begin() + i);
  // The action is lnExtracted, not lnDeleted, so an owning list lets go of the object without
  // freeing it.
  Notify(result, lnExtracted);
  return result;
}

Integer TList::IndexOf(Pointer Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

// NewIndex is the final position: moving 0 to 2 turns A B C D into B C A D. Notify is not called,
// since the item stays in the list.
void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex);
  CheckIndex(CurIndex);
  Pointer item = FList[size_t(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, item);
}

void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Sort(const TListSortCompare& Compare) {
  if (!Compare || FList.size() < 2) return;
  // Items that compare equal keep their order. Compare returns a negative number when A belongs
  // before B, and its answers must be consistent.
  std::stable_sort(FList.begin(), FList.end(), [&](Pointer A, Pointer B) { return Compare(A, B) < 0; });
}

void TList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

Pointer TList::First() const { return Get(0); }

Pointer TList::Last() const { return Get(GetCount() - 1); }

TList* TList::Expand() {
  if (GetCount() == FCapacity) Grow();
  return this;
}

void TList::Assign(TList* Source) {
  if (!Source || Source == this) return;
  Clear();
  SetCapacity(Source->GetCapacity());
  // Copies the pointers, not what they point to; Add reports the non-null ones as lnAdded.
  for (Pointer p : Source->FList) Add(p);
}

Pointer TList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)];
}

void TList::Put(Integer Index, Pointer Item) {
  CheckIndex(Index);
  Pointer old = FList[size_t(Index)];
  // Without this test, storing the same object again would make an owning list free it and keep
  // the dead pointer.
  if (old == Item) return;
  FList[size_t(Index)] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::Notify(Pointer, TListNotification) {}

// ---- TObjectList ----

TObjectList::~TObjectList() { Clear(); }

// The cast expects pointers that were stored as TObject*. ~TObjectList clears the list itself
// because in ~TList the virtual call no longer reaches this override.
void TObjectList::Notify(Pointer Ptr, TListNotification Action) {
  if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
  TList::Notify(Ptr, Action);
}

Integer TObjectList::FindInstanceOf(TClass AClass, Boolean AExact, Integer AStartAt) const {
  // A negative start counts as 0. To find the next match, pass the last result plus 1.
  for (Integer i = std::max(AStartAt, 0); i < GetCount(); ++i) {
    TObject* o = GetItem(i);
    if (!o) continue;
    if (AExact ? o->ClassType() == AClass : o->InheritsFrom(AClass)) return i;
  }
  return -1;
}

// ---- TThreadList ----

TThreadList::~TThreadList() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FList.Clear();
}

void TThreadList::Add(Pointer Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (FDuplicates == dupAccept || FList.IndexOf(Item) < 0) FList.Add(Item);
  else if (FDuplicates == dupError) throw EListError("List does not allow duplicates ($0%x)", {NativeInt(Item)});
}

void TThreadList::Remove(Pointer Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  // Duplicates may have been accepted, so repeat until no occurrence is left.
  while (FList.Remove(Item) >= 0) {
  }
}

void TThreadList::Clear() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FList.Clear();
}

// The lock is held until UnlockList, which the same thread must call; the pointer is not to be
// used after that. The lock is recursive, so the holder may still call Add or Remove.
TList* TThreadList::LockList() {
  FLock.lock();
  return &FList;
}

void TThreadList::UnlockList() { FLock.unlock(); }

// ---- Ordered lists ----

TOrderedList::~TOrderedList() = default;

Pointer TOrderedList::Push(Pointer AItem) {
  PushItem(AItem);
  return AItem;
}

Pointer TOrderedList::Pop() {
  // Last would raise on an empty list, so the test comes first. A stored nullptr looks the same to
  // the caller as an empty list.
  if (FList.Count() == 0) return nullptr;
  return PopItem();
}

Pointer TOrderedList::Peek() const {
  if (FList.Count() == 0) return nullptr;
  return PeekItem();
}

Pointer TOrderedList::PopItem() {
  Pointer result = PeekItem();
  FList.Delete(FList.Count() - 1);
  return result;
}

Pointer TOrderedList::PeekItem() const { return FList.Last(); }

// After pushing 1, 2, 3 the stack holds 1 2 3 and pops 3, while the queue holds 3 2 1 and pops 1.
void TStack::PushItem(Pointer AItem) { List()->Add(AItem); }

// The queue keeps its oldest item last, so Pop and Peek are the same as the stack's.
void TQueue::PushItem(Pointer AItem) { List()->Insert(0, AItem); }
