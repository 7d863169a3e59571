/*
 * Tests component ownership, naming, notifications, state flags, events and streaming, and at the
 * end the error messages of TPersistent. An owner frees what it owns, so most tests put the owner
 * on the stack and create the components with new, deleting by hand only what has no owner or what
 * the test is about. TWatcher writes notices and its own destruction to a log passed in from
 * outside, which lets a test compare the order of events even after the components are gone.
 */
#include <gtest/gtest.h>

#include "sample_classes.h"

namespace {

// Records what it is told, and counts its own destruction.
class TWatcher : public TComponent {
  VYX_CLASS(TWatcher, TComponent)
  explicit TWatcher(TComponent* AOwner, std::vector<String>* Log = nullptr) : TComponent(AOwner), FLog(Log) {}
  ~TWatcher() override {
    // Runs before the base destructor, so the name is still there to be read.
    if (FLog) FLog->push_back("free " + Name());
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // The inherited method goes first so that the base class does its own bookkeeping. Notices
    // about the watcher itself are left out of the log.
    TComponent::Notification(AComponent, Operation);
    if (FLog && AComponent != this)
      FLog->push_back(Name() + (Operation == opInsert ? " +" : " -") + AComponent->Name());
  }
  std::vector<String>* FLog;
};
VYX_IMPLEMENT_CLASS(TWatcher)

TEST(Component, OwnerKeepsCreationOrderAndFreesItsComponents) {
  std::vector<String> log;
  auto* owner = new TWatcher(nullptr, &log);
  owner->SetName("Owner");
  auto* a = new TWatcher(owner, &log);
  a->SetName("A");
  auto* b = new TWatcher(owner, &log);
  b->SetName("B");
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), a);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_EQ(b->GetComponentIndex(), 1);
  EXPECT_THROW(owner->Components(2), EListError);
  // Drops the insertion notices from the set-up, so the log below holds nothing but the
  // destruction.
  log.clear();
  delete owner;
  // Owned components go last first, after the owner's own destructor body.
  EXPECT_EQ(log, (std::vector<String>{"free Owner", "free B", "free A"}));
}

TEST(Component, FreeingAComponentLeavesItsOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
}

TEST(Component, NamesAreValidatedAndUniqueAmongSiblings) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  auto* b = new TComponent(&owner);
  try {
    // Names are compared without regard to case, so this collides with Button1.
    b->SetName("BUTTON1");
    FAIL();
  } catch (EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
  }
  try {
    b->SetName("1st");
    FAIL();
  } catch (EComponentError& e) {
    EXPECT_EQ(e.Message(), "'1st' is not a valid component name");
  }
  // Both refusals came before the name was changed.
  EXPECT_EQ(b->Name(), "");
  a->SetName("button1");  // a change of case of one's own name is fine
  EXPECT_EQ(owner.FindComponent("BUTTON1"), a);
  // An empty name finds nothing, although b is nameless at this point.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  b->SetName("Button2");
  // Button1, now spelled button1, and Button2 are taken, so the first free number is 3.
  EXPECT_EQ(UniqueComponentName(&owner, "Button"), "Button3");
  // Inserting a component whose name is taken is refused, and leaves it where it was.
  TComponent other(nullptr);
  auto* dup = new TComponent(&other);
  dup->SetName("Button2");
  EXPECT_THROW(owner.InsertComponent(dup), EComponentError);
  EXPECT_EQ(dup->Owner(), &other);
}

TEST(Component, NotificationReachesSiblingsThroughTheOwner) {
  // Declared before the owner and so destroyed after it: the watchers still write to the log when
  // the owner goes out of scope.
  std::vector<String> log;
  TWatcher owner(nullptr, &log);
  owner.SetName("Owner");
  auto* a = new TWatcher(&owner, &log);
  a->SetName("A");
  auto* b = new TWatcher(&owner, &log);
  b->SetName("B");
  log.clear();
  delete a;
  // The destructor body of A logs first, then the owner passes the removal on to the sibling and
  // handles it itself last. A's name must still be readable at that point.
  EXPECT_EQ(log, (std::vector<String>{"free A", "B -A", "Owner -A"}));
}

TEST(Component, FreeNotificationClearsReferenceAcrossOwners) {
  TComponent ownerA(nullptr);
  TComponent ownerB(nullptr);
  auto* holder = new TKinds(&ownerA);
  auto* target = new TComponent(&ownerB);
  // The two components have different owners, so no common owner can pass the removal on. The link
  // made here is what tells the holder.
  holder->SetBuddy(target);
  delete target;
  EXPECT_EQ(holder->FBuddy, nullptr);

  // And the other way round: the freed holder is no longer told anything.
  auto* target2 = new TComponent(&ownerB);
  holder->SetBuddy(target2);
  delete holder;
  delete target2;  // would touch the freed holder if it were still registered
  SUCCEED();
}

TEST(Component, FreeNotificationWithoutOwners) {
  auto* holder = new TLink(nullptr);
  auto* target = new TComponent(nullptr);
  holder->SetTarget(target);
  holder->SetTarget(nullptr);  // RemoveFreeNotification both ways
  // Registered once more after being withdrawn, so the delete below must clear the reference
  // again.
  holder->SetTarget(target);
  delete target;
  EXPECT_EQ(holder->FTarget, nullptr);
  delete holder;
}

TEST(Component, StatesAndDesigning) {
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  auto* a = new TComponent(&owner);
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));  // inserted under a designing owner
  owner.SetDesigning(false);
  EXPECT_FALSE(a->ComponentState().Contains(csDesigning));
  a->SetLoading(true);
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  a->Loaded();
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
  // Marks the owned components as well but frees nothing, so a can still be asked below.
  owner.Destroying();
  EXPECT_TRUE(a->ComponentState().Contains(csDestroying));
  EXPECT_TRUE(a->ComponentStyle().Contains(csInheritable));
  a->SetSubComponent(true);
  EXPECT_TRUE(a->ComponentStyle().Contains(csSubComponent));
}

TEST(Component, VirtualConstructorThroughTheClassReference) {
  TComponent owner(nullptr);
  TComponentClass cls = TLink::StaticClass();
  // The caller knows just TComponentClass; the object created is a TLink because the class
  // reference says so. It belongs to the owner, which frees it.
  TObject* o = cls->Create(&owner);
  auto* link = dynamic_cast<TLink*>(o);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Owner(), &owner);
  EXPECT_EQ(link->ClassName(), "TLink");
}

TEST(Component, NamePathAndMoveBetweenOwners) {
  TComponent a(nullptr), b(nullptr);
  auto* c = new TComponent(&a);
  c->SetName("C");
  EXPECT_EQ(c->GetNamePath(), "C");
  // Inserting into a new owner takes the component out of the old one, so it is never in two lists
  // and is freed once.
  b.InsertComponent(c);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(c->Owner(), &b);
  b.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  // RemoveComponent handed it back without an owner, so the test must free it.
  delete c;
}

TEST(Component, EventsCompareByObjectAndMethod) {
  TPanelRoot r1(nullptr), r2(nullptr);
  auto e1 = TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&r1);
  EXPECT_TRUE(e1 == TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&r1));
  EXPECT_FALSE(e1 == TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&r2));
  EXPECT_FALSE(e1 == TNotifyEvent::Bind<&TPanelRoot::OtherHandler>(&r1));
  TNotifyEvent lambda = [](TObject*) {};
  TNotifyEvent copy = lambda;
  EXPECT_TRUE(copy == lambda);
  // A copy equals its source, but two lambdas written alike are separate handlers.
  EXPECT_FALSE(TNotifyEvent([](TObject*) {}) == lambda);
}

TEST(Component, DesignInfoStreamsAsLeftAndTop) {
  RegisterSampleClasses();
  TPanelRoot root(nullptr);
  root.SetName("R");
  auto* c = new TComponent(&root);
  c->SetName("C");
  // Left is in the low 16 bits and Top in the high 16, here 24 and 40.
  c->SetDesignInfo(Integer((uint32_t(40) << 16) | 24));
  TMemoryStream ms;
  WriteComponentToStream(&ms, &root);
  // Writing leaves the position at the end, and reading starts from the current position.
  ms.SetPosition(0);
  TPanelRoot into(nullptr);
  ReadComponentFromStream(&ms, &into);
  ASSERT_NE(into.FindComponent("C"), nullptr);
  EXPECT_EQ(into.FindComponent("C")->GetDesignInfo(), c->GetDesignInfo());
}

}  // namespace

namespace {

TEST(Persistent, AssignFallsBackToAssignToAndNamesBothClasses) {
  TBox a, b;
  a.FWidth = 3;
  b.Assign(&a);
  EXPECT_EQ(b.FWidth, 3);
  TEntry item(nullptr);
  try {
    b.Assign(&item);
    FAIL();
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TEntry to a TBox");
  }
  try {
    b.Assign(nullptr);
    FAIL();
  } catch (EConvertError& e) {
    // A null source is reported as "nil" in place of a class name, not dereferenced.
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TBox");
  }
  EXPECT_EQ(b.GetNamePath(), "TBox");
}

}  // namespace
