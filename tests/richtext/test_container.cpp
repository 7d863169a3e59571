/*
 * Checks a container of named texts and the links that listen to it. Changes to an item, its lines
 * or the collection travel up to the container, which then calls its own OnChange and each
 * registered link. The tests count those calls with TLinkCount and look up items by name or index.
 * Much of the rest is about lifetime: containers and links are destroyed in either order, and
 * neither may keep a pointer to the other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VyxTextContainer.h"

namespace {

struct TLinkCount {
  TVyxTextChangeLink Link;
  Integer Count = 0;
  TObject* Sender = nullptr;
  // The handler is bound to this object's address, so a TLinkCount must stay where it was built
  // and not be copied or moved once it is in use.
  TLinkCount() { Link.OnChange = TNotifyEvent::Bind<&TLinkCount::Changed>(this); }
  void Changed(TObject* S) {
    ++Count;
    Sender = S;
  }
};

TVyxTextListItem* AddItem(TVyxTextContainer& C, const String& Name, const String& Text) {
  // The item is in the collection before it has a name or text, so one AddItem can notify several
  // times. Tests that need exact counts add their items before they register a link.
  TVyxTextListItem* I = C.GetItems()->Add();
  I->SetName(Name);
  I->GetLines()->SetText(Text);
  return I;
}

TEST(TextContainer, NewContainerIsEmpty) {
  TVyxTextContainer C(nullptr);
  EXPECT_EQ(C.GetCount(), 0);
  EXPECT_EQ(C.GetNamedIndex("a"), -1);
  EXPECT_EQ(C.GetNamedIndex(""), -1);
}

TEST(TextContainer, NamesAreCaseSensitive) {
  TVyxTextContainer C(nullptr);
  AddItem(C, "Intro", "x");
  AddItem(C, "intro", "y");
  EXPECT_EQ(C.GetNamedIndex("Intro"), 0);
  EXPECT_EQ(C.GetNamedIndex("intro"), 1);
  EXPECT_EQ(C.GetNamedIndex("INTRO"), -1);
  EXPECT_EQ(C.GetItems()->GetItem(1)->GetDisplayName(), "intro");
}

TEST(TextContainer, ItemIndexOutOfRangeRaises) {
  TVyxTextContainer C(nullptr);
  AddItem(C, "a", "x");
  EXPECT_THROW(C.GetItems()->GetItem(1), EListError);
  EXPECT_THROW(C.GetItems()->GetItem(-1), EListError);
}

struct TOperationCase {
  const char* Id;
  std::function<void(TVyxTextContainer&)> Run;
  Integer Expected;  // notifications each link gets
};

class ContainerChange : public ::testing::TestWithParam<TOperationCase> {};

TEST_P(ContainerChange, ReachesEveryLinkOnce) {
  TVyxTextContainer C(nullptr);
  AddItem(C, "a", "one");
  AddItem(C, "b", "two");
  // The links come after the two items, so Expected covers only what Run does.
  TLinkCount L1, L2;
  Integer Own = 0;
  C.OnChange = [&](TObject*) { ++Own; };
  C.RegisterChanges(&L1.Link);
  C.RegisterChanges(&L2.Link);
  GetParam().Run(C);
  EXPECT_EQ(L1.Count, GetParam().Expected);
  EXPECT_EQ(L2.Count, GetParam().Expected);
  EXPECT_EQ(Own, GetParam().Expected);
  // Sender is still null when no call came, so it can be checked only where one was expected.
  if (GetParam().Expected > 0) {
    EXPECT_EQ(L1.Sender, &C);
  }
}

// Setting the name an item already has is no change and stays silent. Replacing all lines counts
// as one change, not one for each line cleared or added.
INSTANTIATE_TEST_SUITE_P(
    Table, ContainerChange,
    ::testing::Values(
        TOperationCase{"Rename", [](TVyxTextContainer& C) { C.GetItems()->GetItem(0)->SetName("z"); }, 1},
        TOperationCase{"RenameToSameName", [](TVyxTextContainer& C) { C.GetItems()->GetItem(0)->SetName("a"); }, 0},
        TOperationCase{"Add", [](TVyxTextContainer& C) { C.GetItems()->Add(); }, 1},
        TOperationCase{"Delete", [](TVyxTextContainer& C) { C.GetItems()->Delete(1); }, 1},
        TOperationCase{"Move", [](TVyxTextContainer& C) { C.GetItems()->GetItem(1)->SetIndex(0); }, 1},
        TOperationCase{"EditLines", [](TVyxTextContainer& C) { C.GetItems()->GetItem(1)->GetLines()->Add("x"); }, 1},
        TOperationCase{"AssignLines",
                       [](TVyxTextContainer& C) {
                         TVyxStrings S;
                         S.Add("new");
                         C.GetItems()->GetItem(0)->SetLines(&S);
                       },
                       1}),
    [](const auto& Info) { return String(Info.param.Id); });

TEST(TextContainer, NothingNotifiesWhileLoading) {
  TVyxTextContainer C(nullptr);
  TLinkCount L;
  C.RegisterChanges(&L.Link);
  C.SetLoading(true);
  AddItem(C, "a", "x");
  EXPECT_EQ(L.Count, 0);
  // Changes made while loading are dropped and not saved up: the count is 1 after the rename
  // below, so leaving the loading state sent nothing itself.
  C.SetLoading(false);
  C.GetItems()->GetItem(0)->SetName("b");
  EXPECT_EQ(L.Count, 1);
}

TEST(TextContainer, DestroyDetachesLinksSilently) {
  // The links outlive the container, so its destructor has to clear their pointers to it. With
  // three of them, a walk that skips entries while it removes them would leave one attached.
  TLinkCount L[3];
  {
    TVyxTextContainer C(nullptr);
    AddItem(C, "a", "x");
    for (TLinkCount& K : L) C.RegisterChanges(&K.Link);
  }
  for (TLinkCount& K : L) {
    EXPECT_EQ(K.Link.GetContainer(), nullptr);
    EXPECT_EQ(K.Count, 0);
  }
}

// A link registered twice must leave nothing behind once it is gone: the container would call a
// freed link on its next change.
TEST(TextContainer, DoubleRegistrationLeavesNoDanglingEntry) {
  TVyxTextContainer C(nullptr);
  TLinkCount Stays;
  C.RegisterChanges(&Stays.Link);
  {
    auto Gone = std::make_unique<TLinkCount>();
    C.RegisterChanges(&Gone->Link);
    C.RegisterChanges(&Gone->Link);
    // One entry for Stays and one for Gone: the second registration of the same link adds nothing.
    EXPECT_EQ(C.GetLinkCount(), 2);
  }
  EXPECT_EQ(C.GetLinkCount(), 1);
  AddItem(C, "a", "x");  // would reach the freed link
  EXPECT_GE(Stays.Count, 1);
}

TEST(TextContainer, UnregisterOfUnknownLinkIsIgnored) {
  TVyxTextContainer C(nullptr);
  TLinkCount L;
  C.UnRegisterChanges(&L.Link);
  EXPECT_EQ(C.GetLinkCount(), 0);
  EXPECT_EQ(L.Link.GetContainer(), nullptr);
}

TEST(TextContainer, LinkMovesBetweenContainers) {
  TVyxTextContainer A(nullptr), B(nullptr);
  TLinkCount L;
  A.RegisterChanges(&L.Link);
  // A link has at most one container, so registering it with B must also take it off A's list.
  B.RegisterChanges(&L.Link);
  EXPECT_EQ(A.GetLinkCount(), 0);
  EXPECT_EQ(L.Link.GetContainer(), &B);
}

// Assigning Items copies into the container's own collection: the container never takes over
// (and later frees) a collection it does not own, and copies report to their own container.
TEST(TextContainer, AssigningItemsCopies) {
  TVyxTextContainer A(nullptr);
  TLinkCount L;
  A.RegisterChanges(&L.Link);
  TVyxTextListItems* Own = A.GetItems();
  {
    // B ends with this block, so the checks after it read the copies when their source is already
    // gone.
    TVyxTextContainer B(nullptr);
    AddItem(B, "first", "1");
    AddItem(B, "second", "2");
    A.SetItems(B.GetItems());
    EXPECT_EQ(A.GetItems(), Own);
    EXPECT_NE(A.GetItems(), B.GetItems());
  }
  ASSERT_EQ(A.GetCount(), 2);
  EXPECT_EQ(A.GetNamedIndex("second"), 1);
  // The text was set as "2", and GetText ends every line with CR LF, the last one included.
  EXPECT_EQ(A.GetItems()->GetItem(1)->GetLines()->GetText(), "2\r\n");
  // How many calls the assignment makes is left open beyond the first, so the next check counts
  // from here. The one extra call then proves that a copied item reports to A.
  const Integer Before = L.Count;
  EXPECT_GE(Before, 1);
  A.GetItems()->GetItem(0)->GetLines()->Add("more");
  EXPECT_EQ(L.Count, Before + 1);
}

TEST(TextContainer, ItemsNeedAContainerOwner) {
  // A plain component is not a text container, so the collection's constructor refuses it as
  // owner.
  TComponent Other(nullptr);
  EXPECT_THROW(TVyxTextListItems Items(&Other), EInvalidCast);
}

}  // namespace
