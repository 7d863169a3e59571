/*
 * Tests TCollection and its items: positions and IDs, batched updates, deep copy, name paths and
 * the check on the item class. Items are created by the collection from the class reference it was
 * given and belong to it, so the tests keep plain pointers and free an item directly only to see
 * it leave. TCountingCollection overrides the two hooks, Update and Notify, and logs their calls
 * in order.
 */
#include <gtest/gtest.h>

#include "sample_classes.h"

namespace {

class TCountingCollection : public TCollection {
  VYX_CLASS(TCountingCollection, TCollection)
  TCountingCollection() : TCollection(TEntry::StaticClass()) {}
  // A null entry stands for a change to the collection as a whole. Here and in Notes the pointers
  // may outlive their items, so compare them but don't follow them.
  std::vector<TCollectionItem*> Updates;
  std::vector<std::pair<TCollectionNotification, TCollectionItem*>> Notes;

 protected:
  void Update(TCollectionItem* Item) override { Updates.push_back(Item); }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override { Notes.push_back({Action, Item}); }
};
VYX_IMPLEMENT_CLASS(TCountingCollection)

TEntry* AddEntry(TCollection& C, Integer V, const String& T = "") {
  auto* e = static_cast<TEntry*>(C.Add());
  e->FValue = V;
  e->FText = T;
  return e;
}

TEST(Collection, AddInsertDeleteAndIndexes) {
  TCollection c(TEntry::StaticClass());
  TEntry* a = AddEntry(c, 1);
  TEntry* b = AddEntry(c, 2);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(a->Index(), 0);
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  auto* front = static_cast<TEntry*>(c.Insert(0));
  EXPECT_EQ(front->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  // IDs stay with the item while indexes shift: b is now at index 2 and is still found under ID 1.
  EXPECT_EQ(c.FindItemID(1), b);
  EXPECT_EQ(c.FindItemID(7), nullptr);
  c.Delete(0);
  EXPECT_EQ(a->Index(), 0);
  delete a;  // freeing an item removes it and moves the others up
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(b->Index(), 0);
  try {
    c.Items(1);
    FAIL();
  } catch (EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  b->SetIndex(0);
  // One item is left, so 0 is the sole valid index.
  EXPECT_THROW(b->SetIndex(3), EListError);
  EXPECT_EQ(b->Collection(), &c);
  EXPECT_EQ(b->DisplayName(), "TEntry");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, UpdatesAreBatched) {
  TCountingCollection c;
  AddEntry(c, 1);
  EXPECT_EQ(c.Updates.size(), 1u);
  c.BeginUpdate();
  AddEntry(c, 2);
  AddEntry(c, 3);
  EXPECT_EQ(c.Updates.size(), 1u);
  c.EndUpdate();
  EXPECT_EQ(c.Updates.size(), 2u);
  // Two additions inside the batch give one call, with null because no single item describes the
  // change.
  EXPECT_EQ(c.Updates.back(), nullptr);
  c.Notes.clear();
  TCollectionItem* first = c.Items(0);
  c.Delete(0);
  ASSERT_GE(c.Notes.size(), 2u);
  // The item is already freed when this runs; just its address is compared.
  EXPECT_EQ(c.Notes[0], std::make_pair(cnDeleting, first));
  EXPECT_EQ(c.Notes[1], std::make_pair(cnExtracting, first));
}

TEST(Collection, AssignIsADeepCopy) {
  TCollection src(TEntry::StaticClass());
  AddEntry(src, 1, "one");
  AddEntry(src, 2, "two");
  TCollection dst(TEntry::StaticClass());
  // This entry has to disappear: Assign replaces the contents, so the count is 2 and not 3.
  AddEntry(dst, 9, "old");
  dst.Assign(&src);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_NE(dst.Items(0), src.Items(0));
  EXPECT_EQ(static_cast<TEntry*>(dst.Items(1))->FText, "two");
  static_cast<TEntry*>(src.Items(1))->FText = "changed";
  EXPECT_EQ(static_cast<TEntry*>(dst.Items(1))->FText, "two");
  TBox box;
  try {
    dst.Assign(&box);
    FAIL();
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TBox to a TCollection");
  }
}

TEST(Collection, OwnedCollectionNamesItsPath) {
  TKinds k(nullptr);
  k.SetName("Kinds1");
  TCollectionItem* item = k.FEntries->Add();
  AddEntry(*k.FEntries, 2);
  EXPECT_EQ(k.FEntries->Owner(), &k);
  EXPECT_EQ(k.FEntries->GetNamePath(), "Kinds1.Entries");
  EXPECT_EQ(k.FEntries->Items(1)->GetNamePath(), "Kinds1.Entries[1]");
  EXPECT_EQ(item->GetNamePath(), "Kinds1.Entries[0]");
}

TEST(Collection, ItemClassMustBeAnItem) {
  TCollection c(TBox::StaticClass());
  // TBox is persistent but no collection item. The constructor accepts the class, and the refusal
  // comes at the first Add, which must leave the collection empty.
  EXPECT_THROW(c.Add(), EInvalidCast);
  EXPECT_EQ(c.Count(), 0);
}

}  // namespace
