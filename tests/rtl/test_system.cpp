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
  TObject* d = TDog::StaticClass()->Create();
  EXPECT_EQ(d->ClassName(), "TDog");
  EXPECT_EQ(d->ClassParent(), TAnimal::StaticClass());
  EXPECT_TRUE(d->InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
  RegisterClass(TDog::StaticClass());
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
