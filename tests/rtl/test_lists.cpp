/*
 * Checks the pointer lists and their relatives: editing, searching, sorting, index errors,
 * notifications, ownership, locking, and stack and queue order. Most tests store small integers
 * disguised as pointers with P and read them back with Items, so contents can be compared as plain
 * numbers. Ownership is checked with TCounted objects, which count themselves in a variable of the
 * test, so a leak or an early delete shows up as a wrong total. TRecordingList logs what passes
 * through Notify, the hook that reports items entering or leaving.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Contnrs.h"

namespace {

// The result is a number in a pointer's clothing and must not be dereferenced. P(0) would be nil,
// which lists treat specially when packing and notifying.
Pointer P(intptr_t N) { return reinterpret_cast<Pointer>(N); }

// Copies the list in order, with nil entries shown as 0.
std::vector<intptr_t> Items(const TList& L) {
  std::vector<intptr_t> r;
  for (Pointer p : L) r.push_back(reinterpret_cast<intptr_t>(p));
  return r;
}

using V = std::vector<intptr_t>;

TEST(List, EditingOperations) {
  TList l;
  EXPECT_EQ(l.Add(P(1)), 0);
  EXPECT_EQ(l.Add(P(2)), 1);
  l.Add(P(3));
  l.Insert(0, P(9));
  l.Insert(4, P(8));  // Count is a valid insert position
  EXPECT_EQ(Items(l), (V{9, 1, 2, 3, 8}));
  l.Delete(1);
  EXPECT_EQ(Items(l), (V{9, 2, 3, 8}));
  l.Exchange(0, 3);
  EXPECT_EQ(Items(l), (V{8, 2, 3, 9}));
  // The target index counts after the item is taken out: removing 8 leaves 2, 3, 9, and putting it
  // at index 2 gives 2, 3, 8, 9.
  l.Move(0, 2);
  EXPECT_EQ(Items(l), (V{2, 3, 8, 9}));
  l.Move(3, 0);
  EXPECT_EQ(Items(l), (V{9, 2, 3, 8}));
  EXPECT_EQ(l.First(), P(9));
  EXPECT_EQ(l.Last(), P(8));
  l.Put(1, P(7));
  EXPECT_EQ(l[1], P(7));
}

TEST(List, IndexOfRemoveExtractFindTheFirstOccurrence) {
  TList l;
  for (intptr_t n : {5, 6, 5, 7}) l.Add(P(n));
  EXPECT_EQ(l.IndexOf(P(5)), 0);
  EXPECT_EQ(l.IndexOf(P(4)), -1);
  // Gives the index where the item was found. The second 5 stays and is what Extract takes below.
  EXPECT_EQ(l.Remove(P(5)), 0);
  EXPECT_EQ(Items(l), (V{6, 5, 7}));
  EXPECT_EQ(l.Remove(P(42)), -1);
  // Extract answers with the pointer itself, or nil when the item is absent, where Remove answers
  // with an index or -1.
  EXPECT_EQ(l.Extract(P(5)), P(5));
  EXPECT_EQ(l.Extract(P(5)), nullptr);
  EXPECT_EQ(Items(l), (V{6, 7}));
}

TEST(List, PackCountAndCapacity) {
  TList l;
  l.Add(P(1));
  l.SetCount(4);  // grows with nil entries
  EXPECT_EQ(Items(l), (V{1, 0, 0, 0}));
  l.Put(2, P(3));
  // Packing drops the nil entries and closes the gaps without reordering: 1, 0, 3, 0 becomes 1, 3.
  l.Pack();
  EXPECT_EQ(Items(l), (V{1, 3}));
  l.SetCapacity(100);
  EXPECT_EQ(l.Capacity(), 100);
  // Two items are left after Pack, so a capacity of 1 would have to drop one and is refused.
  EXPECT_THROW(l.SetCapacity(1), EListError);
  l.SetCount(1);
  EXPECT_EQ(Items(l), (V{1}));
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  // Clear gives the storage back too, not just the items.
  EXPECT_EQ(l.Capacity(), 0);
}

TEST(List, Sort) {
  TList l;
  for (intptr_t n : {4, 1, 3, 1, 2}) l.Add(P(n));
  l.Sort([](Pointer a, Pointer b) {
    // The sign of the difference decides the order. The values are tiny, so narrowing to Integer
    // can't overflow, and the two 1s compare as equal.
    return Integer(reinterpret_cast<intptr_t>(a) - reinterpret_cast<intptr_t>(b));
  });
  EXPECT_EQ(Items(l), (V{1, 1, 2, 3, 4}));
}

TEST(List, IndexErrorsNameTheIndex) {
  struct Case {
    const char* Id;
    std::function<void(TList&)> Op;
    const char* Message;
  } cases[] = {
      {"Get past end", [](TList& l) { l.Get(3); }, "List index out of bounds (3)"},
      {"Get negative", [](TList& l) { l.Get(-1); }, "List index out of bounds (-1)"},
      {"Put", [](TList& l) { l.Put(5, nullptr); }, "List index out of bounds (5)"},
      {"Delete", [](TList& l) { l.Delete(3); }, "List index out of bounds (3)"},
      {"Insert past Count", [](TList& l) { l.Insert(4, nullptr); }, "List index out of bounds (4)"},
      {"Exchange", [](TList& l) { l.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move", [](TList& l) { l.Move(9, 0); }, "List index out of bounds (9)"},
      {"SetCount", [](TList& l) { l.SetCount(-2); }, "List count out of bounds (-2)"},
      {"Capacity below Count", [](TList& l) { l.SetCapacity(2); }, "List capacity out of bounds (2)"},
  };
  // A fresh list of three items serves each case, so indexes 0 to 2 exist and inserting is allowed
  // from 0 to 3. Where two indexes are passed, the message names the bad one, such as 7 for
  // Exchange(0, 7).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TList l;
    for (intptr_t n : {1, 2, 3}) l.Add(P(n));
    try {
      c.Op(l);
      // Unlike FAIL, this does not leave the test, so the contents are still checked and the
      // remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(Items(l), (V{1, 2, 3}));  // a failed operation changes nothing
  }
  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

// Records each notification.
class TRecordingList : public TList {
 public:
  std::vector<std::pair<intptr_t, TListNotification>> Log;
  // Clearing has to happen here. Once the base destructor runs, Log is gone and virtual calls no
  // longer reach this Notify.
  ~TRecordingList() override { Clear(); }

 protected:
  void Notify(Pointer Ptr, TListNotification Action) override {
    Log.emplace_back(reinterpret_cast<intptr_t>(Ptr), Action);
  }
};

TEST(List, NotifiesEveryItemThatEntersOrLeaves) {
  using Log = std::vector<std::pair<intptr_t, TListNotification>>;
  TRecordingList l;
  l.Add(P(1));
  l.Add(nullptr);  // nil is not notified
  l.Insert(0, P(2));
  // A replacement is reported as two events, the old item leaving before the new one enters: 2
  // deleted, then 3 added.
  l.Put(0, P(3));
  l.Extract(P(1));
  l.Delete(0);
  l.Add(P(4));
  // The list holds nil and 4 at this point, so only 4 is reported.
  l.Clear();
  EXPECT_EQ(l.Log, (Log{{1, lnAdded},
                        {2, lnAdded},
                        {2, lnDeleted},
                        {3, lnAdded},
                        {1, lnExtracted},
                        {3, lnDeleted},
                        {4, lnAdded},
                        {4, lnDeleted}}));
}

// Counts its live instances.
class TCounted : public TObject {
 public:
  // Keeps a reference to the caller's counter, which must outlive the object.
  explicit TCounted(int& Live) : FLive(Live) { ++FLive; }
  ~TCounted() override { --FLive; }

 private:
  int& FLive;
};

TEST(ObjectList, FreesWhatLeavesItWhileOwning) {
  int live = 0;
  {
    TObjectList l;
    EXPECT_TRUE(l.OwnsObjects());
    for (int i = 0; i < 5; ++i) l.Add(new TCounted(live));
    l.Delete(0);
    EXPECT_EQ(live, 4);
    TObject* kept = l.Extract(l[0]);  // extracted objects are handed back
    EXPECT_EQ(live, 4);
    // Extracting passed ownership to the test. After this delete three objects live, all in the
    // list.
    delete kept;
    // The count rises to 4 for the new object and falls back to 3 when the list frees the old one.
    l.Put(0, new TCounted(live));  // the replaced object is freed
    EXPECT_EQ(live, 3);
    l.Remove(l[1]);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);  // the destructor frees the rest

  TCounted* a;
  {
    // With false the list merely refers to its objects, so Clear leaves a alive and the test
    // deletes it.
    TObjectList l(false);
    a = new TCounted(live);
    l.Add(a);
    l.Clear();
  }
  EXPECT_EQ(live, 1);
  delete a;
}

class TFruit : public TObject {
  VYX_CLASS(TFruit, TObject)
};
class TApple : public TFruit {
  VYX_CLASS(TApple, TFruit)
};
VYX_IMPLEMENT_CLASS(TFruit)
VYX_IMPLEMENT_CLASS(TApple)

TEST(ObjectList, FindInstanceOf) {
  TObjectList l;
  l.Add(new TFruit);
  l.Add(new TApple);
  EXPECT_EQ(l.FindInstanceOf(TApple::StaticClass()), 1);
  EXPECT_EQ(l.FindInstanceOf(TFruit::StaticClass()), 0);
  // The second argument asks for an exact class match and the third is the start index. Item 1 is
  // a TApple, so an exact search for TFruit from there fails, while the next line accepts
  // descendants and finds it.
  EXPECT_EQ(l.FindInstanceOf(TFruit::StaticClass(), true, 1), -1);
  EXPECT_EQ(l.FindInstanceOf(TFruit::StaticClass(), false, 1), 1);
  EXPECT_NE(l.ItemAs<TApple>(1), nullptr);
  // Item 0 is a TFruit and not a TApple, so the checked cast raises.
  EXPECT_THROW(l.ItemAs<TApple>(0), EInvalidCast);
}

TEST(ClassList, HoldsClassReferences) {
  TClassList l;
  l.Add(TFruit::StaticClass());
  l.Add(TApple::StaticClass());
  EXPECT_EQ(l.IndexOf(TApple::StaticClass()), 1);
  EXPECT_EQ(l[0]->ClassName(), "TFruit");
}

TEST(ThreadList, DuplicatesAndLocking) {
  TThreadList t;
  t.Add(P(1));
  t.Add(P(1));  // dupIgnore
  // LockList returns the inner list with the lock held, so each call needs a matching UnlockList.
  EXPECT_EQ(t.LockList()->Count(), 1);
  t.UnlockList();
  t.SetDuplicates(dupAccept);
  t.Add(P(1));
  {
    TList* l = t.LockList();
    EXPECT_EQ(l->Count(), 2);
    // Adding takes the lock again on the same thread. A lock that is not recursive would hang
    // here.
    t.Add(P(2));  // the lock is recursive
    t.UnlockList();
  }
  t.Remove(P(1));  // every occurrence
  EXPECT_EQ(Items(*t.LockList()), (V{2}));
  t.UnlockList();
  t.SetDuplicates(dupError);
  // With dupError a value already present raises, where dupIgnore dropped it silently above.
  EXPECT_THROW(t.Add(P(2)), EListError);
}

TEST(OrderedLists, StackIsLastInFirstOutQueueFirstInFirstOut) {
  TStack s;
  TQueue q;
  for (intptr_t n : {1, 2, 3}) {
    s.Push(P(n));
    q.Push(P(n));
  }
  // Tells whether at least that many items are waiting, so 3 passes and 4 does not.
  EXPECT_TRUE(s.AtLeast(3));
  EXPECT_FALSE(s.AtLeast(4));
  EXPECT_EQ(s.Peek(), P(3));
  EXPECT_EQ(q.Peek(), P(1));
  V fromStack, fromQueue;
  while (s.Count()) fromStack.push_back(reinterpret_cast<intptr_t>(s.Pop()));
  while (q.Count()) fromQueue.push_back(reinterpret_cast<intptr_t>(q.Pop()));
  EXPECT_EQ(fromStack, (V{3, 2, 1}));
  EXPECT_EQ(fromQueue, (V{1, 2, 3}));
  // Taking or peeking from an empty stack or queue gives nil instead of raising, unlike First and
  // Last of an empty TList.
  EXPECT_EQ(s.Pop(), nullptr);
  EXPECT_EQ(q.Peek(), nullptr);

  int live = 0;
  TObjectStack os;
  os.Push(new TCounted(live));
  delete os.Pop();  // the stack does not own its objects
  EXPECT_EQ(live, 0);
}

}  // namespace
