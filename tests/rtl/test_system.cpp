/*
 * Exercises the object model behind SysUtils.h: class metadata, the registry of classes by name,
 * the exception hierarchy and bound event handlers. Small classes declared here supply the
 * inheritance chain and the handlers. The registry outlives a single test, so tests that register
 * a class also unregister it.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {
class TAnimal : public TObject {
  VYX_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
  VYX_CLASS(TDog, TAnimal)
};
VYX_IMPLEMENT_CLASS(TAnimal)
VYX_IMPLEMENT_CLASS(TDog)
}  // namespace

TEST(SystemClasses, MetadataAndRegistry) {
  // Creation goes through the class object, and the test owns the result until FreeAndNil destroys
  // it and clears the pointer.
  TObject* d = TDog::StaticClass()->Create();
  EXPECT_EQ(d->ClassName(), "TDog");
  EXPECT_EQ(d->ClassParent(), TAnimal::StaticClass());
  EXPECT_TRUE(d->InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
  RegisterClass(TDog::StaticClass());
  // Lookup ignores case. For an unknown name GetClass returns null, while FindClass throws.
  EXPECT_EQ(GetClass("tdog"), TDog::StaticClass());
  EXPECT_EQ(GetClass("TCat"), nullptr);
  try {
    FindClass("TCat");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TCat not found");
  }
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass("TDog"), nullptr);
  FreeAndNil(d);
  EXPECT_EQ(d, nullptr);
}

TEST(SystemClasses, ExceptionsFollowTheHierarchy) {
  try {
    throw EReadError("bad");
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.ClassName(), "EReadError");
    EXPECT_STREQ(e.what(), "bad");
  }
  EXPECT_THROW(Abort(), EAbort);
  TObject* o = new TAnimal;
  EXPECT_THROW(As<TDog>(o), EInvalidCast);
  delete o;
}

namespace {
// The handlers add different amounts, so a total of 11 proves that each ran once.
struct THandlerHost : TObject {
  int Hits = 0;
  void OnA(TObject*) { ++Hits; }
  void OnB(TObject*) { Hits += 10; }
};
}  // namespace

TEST(SystemEvents, BoundMethodsCompareByObjectAndMethod) {
  THandlerHost h1, h2;
  TNotifyEvent a1 = TNotifyEvent::Bind<&THandlerHost::OnA>(&h1);
  TNotifyEvent a1again = TNotifyEvent::Bind<&THandlerHost::OnA>(&h1);
  TNotifyEvent b1 = TNotifyEvent::Bind<&THandlerHost::OnB>(&h1);
  TNotifyEvent a2 = TNotifyEvent::Bind<&THandlerHost::OnA>(&h2);
  EXPECT_TRUE(a1 == a1again);
  EXPECT_FALSE(a1 == b1);
  EXPECT_FALSE(a1 == a2);
  a1(nullptr);
  b1(nullptr);
  EXPECT_EQ(h1.Hits, 11);
  TNotifyEvent raw(a1.Method());
  EXPECT_TRUE(raw == a1);
  TNotifyEvent none;
  EXPECT_FALSE(none.Assigned());
  none(nullptr);  // unassigned: nothing happens
  int calls = 0;
  TNotifyEvent lambda = [&calls](TObject*) { ++calls; };
  TNotifyEvent copy = lambda;
  copy(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(copy == lambda);
  // A copy equals its source, but a second lambda with the same text is a separate handler and
  // compares unequal.
  EXPECT_FALSE(lambda == TNotifyEvent([&calls](TObject*) { ++calls; }));
}

namespace other {
// Shares its short name with the TDog above, which is what makes the two collide in the registry.
class TDog : public TObject {
  VYX_CLASS(TDog, TObject)
};
VYX_IMPLEMENT_CLASS(TDog)
}  // namespace other

TEST(SystemClasses, RegisterRefusesAnotherClassOfTheSameName) {
  RegisterClass(TDog::StaticClass());
  RegisterClass(TDog::StaticClass());  // the same class again is fine
  try {
    RegisterClass(other::TDog::StaticClass());
    FAIL();
  } catch (const EFilerError& e) {
    EXPECT_EQ(e.Message(), "A class named TDog already exists");
  }
  // The refused registration must leave the first class in place.
  EXPECT_EQ(GetClass("TDog"), TDog::StaticClass());
  UnRegisterClass(TDog::StaticClass());
}
