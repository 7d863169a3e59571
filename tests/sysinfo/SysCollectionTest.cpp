/*
 * Checks that a change to a collection item stays pending until Apply, which has the item write it
 * and reports it to the change log under a key with the item's index. The probe items keep what
 * they wrote in Written and TLogged keeps what was reported, so a test can compare both ends of
 * one Apply. Further tests cover the container and row views, the value dump, items and
 * collections of the wrong class, and the way log lines and progress reach the owning component.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SysProbe.h"

namespace {

struct TLogged {
  std::vector<String> Lines;
  // The hook holds a pointer to this TLogged, which must still exist whenever the collection logs.
  // The time is dropped because it differs from run to run.
  TVyxSysChangeLogHook Hook(TObject* ExpectedSender) {
    return [this, ExpectedSender](TObject* S, const String& K, const String& O, const String& N, TDateTime) {
      EXPECT_EQ(S, ExpectedSender);
      Lines.push_back(K + ":" + O + ">" + N);
    };
  }
};

TEST(SysCollection, ItemChangesAreKeyedByIndex) {
  TProbeCollection c(nullptr);
  TLogged log;
  c.SetChangeLog(log.Hook(&c));
  for (int i = 0; i < 3; ++i) c.Add();
  c.Item(0)->SetVersion("2.0");
  c.Item(2)->SetVersion("2.0");
  c.Item(1)->SetVersion("1.5");
  c.Item(1)->SetVersion("1.0");  // back where it started
  EXPECT_TRUE(c.PropChanged("Probe[0]:Version"));
  EXPECT_FALSE(c.PropChanged("Probe[1]:Version"));
  // An item takes the key with its placeholder and fills in its own index, while the collection
  // expects the finished key.
  EXPECT_TRUE(c.Item(2)->PropChanged("Probe[%d]:Version"));
  c.Apply();
  EXPECT_EQ(log.Lines, (std::vector<String>{"Probe[0]:Version:1.0>2.0", "Probe[2]:Version:1.0>2.0"}));
  EXPECT_EQ(c.Item(0)->Written, std::vector<String>{"2.0"});
  EXPECT_TRUE(c.Item(1)->Written.empty());
  c.Apply();  // nothing pending any more
  EXPECT_EQ(log.Lines.size(), 2u);
}

// A pending change belongs to its item: deleting or moving other items never hands it to another.
TEST(SysCollection, ChangeFollowsItsItemWhenOthersAreDeletedOrMoved) {
  // Item 1 of three is changed before each reshape. The key uses the index at the time of Apply,
  // not of the change: with item 0 deleted, the change made at index 1 is logged as Probe[0].
  struct TCase {
    const char* Id;
    std::function<void(TProbeCollection&)> Reshape;
    std::vector<String> Log;
    std::vector<std::vector<String>> Written;  // by each item after the reshape, in order
  } cases[] = {
      {"EarlierDeleted", [](TProbeCollection& C) { C.Delete(0); }, {"Probe[0]:Version:1.0>2.0"}, {{"2.0"}, {}}},
      {"ChangedOneMovedLast", [](TProbeCollection& C) { C.Item(1)->SetIndex(2); }, {"Probe[2]:Version:1.0>2.0"},
       {{}, {}, {"2.0"}}},
      {"LaterMovedFirst", [](TProbeCollection& C) { C.Item(2)->SetIndex(0); }, {"Probe[2]:Version:1.0>2.0"},
       {{}, {}, {"2.0"}}},
      {"ChangedOneDeleted", [](TProbeCollection& C) { C.Delete(1); }, {}, {{}, {}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TProbeCollection col(nullptr);
    TLogged log;
    col.SetChangeLog(log.Hook(&col));
    for (int i = 0; i < 3; ++i) col.Add();
    col.Item(1)->SetVersion("2.0");
    TProbeItem* changed = col.Item(1);
    c.Reshape(col);
    bool stillThere = false;
    // Looks for the item by address only, since in ChangedOneDeleted the pointer no longer leads
    // to an object; the && below keeps it from being used then.
    for (Integer i = 0; i < col.Count(); ++i) stillThere |= col.Item(i) == changed;
    EXPECT_EQ(stillThere && changed->PropChanged("Probe[%d]:Version"), stillThere);
    if (stillThere) {
      EXPECT_TRUE(col.PropChanged(changed->ItemKey("Probe[%d]:Version")));
    }
    col.Apply();
    EXPECT_EQ(log.Lines, c.Log);
    // Must stop the test on a mismatch, because the loop below indexes Written by the collection's
    // count.
    ASSERT_EQ(Integer(c.Written.size()), col.Count());
    for (Integer i = 0; i < col.Count(); ++i) EXPECT_EQ(col.Item(i)->Written, c.Written[size_t(i)]) << i;
  }
}

TEST(SysCollection, FailedItemWriteStaysPendingAndUnlogged) {
  TProbeCollection c(nullptr);
  TLogged log;
  c.SetChangeLog(log.Hook(&c));
  c.Add();
  c.Item(0)->SetVersion("3.0");
  c.Item(0)->FailWrites = true;
  EXPECT_THROW(c.Apply(), ERegistryException);
  EXPECT_TRUE(log.Lines.empty());
  // The failed change is still marked as pending, so it is not lost with the exception.
  EXPECT_TRUE(c.PropChanged("Probe[0]:Version"));
}

TEST(SysCollection, ContainerAndRows) {
  TProbeCollection c(nullptr);
  EXPECT_EQ(c.GetElementCount(), 0);
  c.Add();
  c.Add();
  EXPECT_EQ(c.GetElementCount(), 2);
  // An index outside 0 to count - 1 gives null instead of raising.
  EXPECT_EQ(c.GetElement(-1), nullptr);
  EXPECT_EQ(c.GetElement(2), nullptr);
  EXPECT_EQ(c.GetElement(1), c.Items(1));
  c.Delete(0);
  EXPECT_EQ(c.GetElementCount(), 1);
  TProbeItem* it = c.Item(0);
  EXPECT_EQ(it->GetPropertiesCount(), 1);
  EXPECT_EQ(it->GetPropTitle(0), "Version");
  EXPECT_FALSE(it->GetPropAvailability(0));
  EXPECT_EQ(it->GetPropText(1), "");
  EXPECT_EQ(it->GetPropType(0), ptUnknown);
}

TEST(SysCollection, ValuesDumpListsItemsWithTheirIndex) {
  TProbeCollection c(nullptr);
  c.Add();
  // Freeing an item takes it out of the collection, so the next Add gets index 1 and the dump
  // shows no gap.
  c.Add()->Free();  // removed again
  c.Add();
  // Sets the field directly, past the setter, so no change becomes pending.
  c.Item(1)->FVersion = "9";
  TStringList s;
  c.GetValues(&s);
  EXPECT_EQ(s.Text(), "Group = g\r\nItem[0].Version = 1.0\r\nItem[1].Version = 9\r\n");
  s.Clear();
  c.GetValuesEx(&s);
  EXPECT_EQ(s[1], "Item[0].Version: String = 1.0");
}

// A collection item that does not descend from TProbeItem, for the class check in Apply.
class TForeignItem : public TCollectionItem {
  VYX_CLASS(TForeignItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
};
VYX_IMPLEMENT_CLASS(TForeignItem)

TEST(SysCollection, WrongClassesRaiseInvalidCast) {
  TProbeCollection c(nullptr);
  // The constructor enters the item into c, which is how Apply comes to meet it.
  new TForeignItem(&c);
  EXPECT_THROW(c.Apply(), EInvalidCast);
  // The reverse case: the right item class inside a plain TCollection, where the setter itself
  // raises.
  TCollection plain(TProbeItem::StaticClass());
  auto* item = static_cast<TProbeItem*>(plain.Add());
  EXPECT_THROW(item->SetVersion("2"), EInvalidCast);
}

TEST(SysCollection, ChangesReachTheOwningComponentsLog) {
  TProbeComponent owner(nullptr);
  TVyxSysLog log(nullptr);
  TStringList lines;
  log.SetLogStrings(&lines);
  owner.SetLog(&log);
  TProbeCollection c(&owner);
  // Completes the path from collection to owner.DoLog, on to the log and into lines.
  c.SetChangeLog(TVyxSysChangeLogHook::Bind<&TVyxSysBaseComponent::DoLog>(&owner));
  c.Add()->Free();
  c.Add();
  c.Add();
  c.Item(1)->SetVersion("4.2");
  c.Apply();
  ASSERT_EQ(lines.Count(), 1);
  // The first 27 characters end just before the time, which varies.
  EXPECT_EQ(lines[0].substr(0, 27), "Probe[1]:Version:1.0 - 4.2 ");
}

TEST(SysCollection, ItemKeyFillsOnlyItsPlaceholder) {
  TProbeCollection c(nullptr);
  c.Add();
  c.Add();
  EXPECT_EQ(c.Item(1)->ItemKey("Uninstall[%d]:Version"), "Uninstall[1]:Version");
  EXPECT_EQ(c.Item(1)->ItemKey("Modem:UserInit"), "Modem:UserInit");
  // Only one value, the index, is supplied: the second placeholder comes out empty and the doubled
  // percent sign becomes one.
  EXPECT_EQ(c.Item(1)->ItemKey("100%% [%d] %s"), "100% [1] ");
}

}  // namespace

namespace {

TEST(SysCollection, ProgressGoesToTheOwningComponent) {
  TProbeComponent owner(nullptr);
  std::vector<String> seen;
  owner.OnProgress = [&](TObject*, const String& C, Integer M, Integer P) {
    seen.push_back(C + ":" + IntToStr(M) + ":" + IntToStr(P));
  };
  TProbeCollection mine(&owner);
  mine.DoProgress("Probes", 100, 50);
  TProbeNested other;
  // The owner here is a TProbeNested with no tie to the component above, so this progress is
  // dropped quietly.
  TProbeCollection loose(&other);
  loose.DoProgress("Lost", 100, 1);
  EXPECT_EQ(seen, std::vector<String>{"Probes:100:50"});
}

}  // namespace
