// Interfaces: GUIDs, reference counting, QueryInterface through parent interfaces, Supports and
// objects whose lifetime is not counted.
#include <gtest/gtest.h>

#include "Interfaces.h"

namespace {

struct IShape : IInterface {
  VYX_INTERFACE(IShape, IInterface, "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E01}")
  virtual Integer Corners() = 0;
};
struct ISquare : IShape {
  VYX_INTERFACE(ISquare, IShape, "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E02}")
  virtual Integer Side() = 0;
};
struct IColoured : IInterface {
  VYX_INTERFACE(IColoured, IInterface, "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E03}")
  virtual Integer Colour() = 0;
};
struct IUnused : IInterface {
  VYX_INTERFACE(IUnused, IInterface, "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E04}")
};

// One TSquare carries two separate interface branches, ISquare with its parent IShape, and
// IColoured. The tests see the destructor run through the flag behind FAlive, which outlives the
// object and so can be read after the last pointer is gone.
class TSquare : public TInterfacedObject, public ISquare, public IColoured {
  VYX_CLASS(TSquare, TInterfacedObject)
  VYX_INTERFACES(ISquare, IColoured)
  explicit TSquare(bool* Alive = nullptr) : FAlive(Alive) {
    // The flag may be null, for tests that don't watch the lifetime.
    if (FAlive) *FAlive = true;
  }
  ~TSquare() override {
    if (FAlive) *FAlive = false;
  }
  Integer Corners() override { return 4; }
  Integer Side() override { return 3; }
  Integer Colour() override { return 0xFF; }

 private:
  bool* FAlive;
};

// Lives until it is deleted, as a component lives until its owner frees it.
class TOwnedShape : public TObject, public TNoRefCountInterface, public IShape {
  VYX_CLASS(TOwnedShape, TObject)
  bool GetInterface(const TGUID& IID, void** Obj) override {
    // Tries IShape first and falls back to the base class for the rest. The second call runs only
    // if the first finds nothing, so a hit for IShape is not overwritten.
    return vyx_detail::FindInterface<IShape>(this, IID, Obj) || TNoRefCountInterface::GetInterface(IID, Obj);
  }
  // This method and the two below exist in both TNoRefCountInterface and IShape. Overriding them
  // here gives both branches the same behaviour, whichever pointer type the call comes through.
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return TNoRefCountInterface::QueryInterface(IID, Obj); }
  // There is no counter to change, so a constant is returned and no release can delete the object.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  Integer Corners() override { return 5; }
};

}  // namespace

VYX_IMPLEMENT_CLASS(TSquare)
VYX_IMPLEMENT_CLASS(TOwnedShape)

TEST(GUID, TextRoundTrip) {
  // Parsing happens at compile time, so a literal that doesn't match IDispatch::IID stops the
  // build instead of failing the run.
  constexpr TGUID g = vyx_detail::GUIDLiteral("{00020400-0000-0000-C000-000000000046}");
  static_assert(g == IDispatch::IID);
  EXPECT_EQ(GUIDToString(g), "{00020400-0000-0000-C000-000000000046}");
  // Lower-case digits are accepted, but the text produced from the value is upper case.
  TGUID p = StringToGUID("{1c7e0d2a-5b43-4f0e-9a61-3d2f8c4b7e01}");
  EXPECT_EQ(p, IShape::IID);
  EXPECT_EQ(GUIDToString(p), "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E01}");
  // D1 is the first group read as one number, while D4 holds the last two groups byte by byte: 9A
  // is D4[0] and the closing 01 is D4[7].
  EXPECT_EQ(p.D1, 0x1C7E0D2Au);
  EXPECT_EQ(p.D4[0], 0x9A);
  EXPECT_EQ(p.D4[7], 0x01);
}

TEST(GUID, BadTextRaisesConvertError) {
  // In order: nothing at all, one digit too few, no braces, letters that are not hex digits, and a
  // plus sign where a dash belongs.
  for (const char* bad : {"", "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E0}", "1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7E01",
                          "{1C7E0D2A-5B43-4F0E-9A61-3D2F8C4B7EXY}", "{1C7E0D2A+5B43-4F0E-9A61-3D2F8C4B7E01}"}) {
    SCOPED_TRACE(bad);
    try {
      StringToGUID(bad);
      // FAIL returns from the test, so the first bad text that is accepted ends the loop.
      FAIL();
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "'" + String(bad) + "' is not a valid GUID value");
    }
  }
}

TEST(GUID, CreateGUIDIsVersion4AndFresh) {
  TGUID a = CreateGUID(), b = CreateGUID();
  EXPECT_NE(a, b);
  // The version is the top four bits of D3 and the variant the top two bits of D4[0]. With 4F0E
  // the shift gives 4, and 9A & C0 gives 80.
  EXPECT_EQ(a.D3 >> 12, 4);
  EXPECT_EQ(a.D4[0] & 0xC0, 0x80);
}

TEST(Interfaces, LastReferenceFreesTheObject) {
  bool alive = false;
  {
    TInterfacePtr<ISquare> sq = new TSquare(&alive);
    EXPECT_TRUE(alive);
    // RefCount belongs to the class and not to the interface, hence the cast back down.
    EXPECT_EQ(static_cast<TSquare*>(sq.Get())->RefCount(), 1);
    TInterfacePtr<ISquare> copy = sq;
    EXPECT_EQ(static_cast<TSquare*>(sq.Get())->RefCount(), 2);
    // A move hands over the reference: copy becomes empty and the count stays at 2, for sq and
    // moved.
    TInterfacePtr<ISquare> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(static_cast<TSquare*>(sq.Get())->RefCount(), 2);
    sq = nullptr;
    EXPECT_TRUE(alive);
    TInterfacePtr<IShape> base = moved;  // upcast keeps a reference of its own
    moved.Reset();
    EXPECT_TRUE(alive);
    EXPECT_EQ(base->Corners(), 4);
  }
  EXPECT_FALSE(alive);
}

TEST(Interfaces, SelfAssignmentKeepsTheObject) {
  bool alive = false;
  TInterfacePtr<ISquare> sq = new TSquare(&alive);
  auto& same = sq;
  sq = same;
  // Assigning the raw pointer already held is the harder case. If the old reference were released
  // before the new one is taken, the count would reach 0 and the object would be gone.
  sq = sq.Get();
  EXPECT_TRUE(alive);
  EXPECT_EQ(static_cast<TSquare*>(sq.Get())->RefCount(), 1);
}

TEST(Interfaces, QueryInterfaceFollowsParents) {
  bool alive = false;
  TInterfacePtr<ISquare> sq = new TSquare(&alive);
  struct {
    const char* Id;
    TGUID IID;
    bool Found;
  } cases[] = {
      {"own", ISquare::IID, true},
      {"parent", IShape::IID, true},
      {"second", IColoured::IID, true},
      {"unknown", IUnknown::IID, true},
      {"absent", IUnused::IID, false},
      {"dispatch", IDispatch::IID, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // Starts as a non-null junk value, so the check below shows that a refused query writes null
    // instead of leaving the variable alone.
    void* p = reinterpret_cast<void*>(1);
    HRESULT r = sq->QueryInterface(c.IID, &p);
    EXPECT_EQ(r, c.Found ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(p != nullptr, c.Found);
    // A successful query hands out a reference of its own. Without this release the count check
    // after the loop would fail.
    if (p) static_cast<IUnknown*>(p)->_Release();
  }
  EXPECT_EQ(static_cast<TSquare*>(sq.Get())->RefCount(), 1);
  EXPECT_EQ(sq->QueryInterface(IShape::IID, nullptr), E_POINTER);
}

TEST(Interfaces, IUnknownIdentityIsStable) {
  TInterfacePtr<ISquare> sq = new TSquare;
  TInterfacePtr<IColoured> col;
  ASSERT_TRUE(Supports(sq, col));
  TInterfacePtr<IUnknown> u1, u2;
  ASSERT_TRUE(Supports(sq, u1));
  ASSERT_TRUE(Supports(col, u2));
  // TSquare reaches IUnknown through both ISquare and IColoured, at different addresses. Comparing
  // identities works only if the query gives the same one from either side.
  EXPECT_EQ(u1.Get(), u2.Get());
  EXPECT_EQ(col->Colour(), 0xFF);
}

TEST(Interfaces, SupportsOnObjectsAndInterfaces) {
  bool alive = false;
  auto* obj = new TSquare(&alive);
  // The cast picks one of the two paths to IInterface, since a direct conversion from TSquare
  // would be ambiguous. From here on hold keeps obj alive, so obj must not be used after the Reset
  // below.
  TInterfacePtr<IInterface> hold = static_cast<ISquare*>(obj);
  EXPECT_TRUE(Supports(static_cast<TObject*>(obj), IShape::IID));
  EXPECT_FALSE(Supports(static_cast<TObject*>(obj), IUnused::IID));
  EXPECT_TRUE(Supports(hold, IColoured::IID));
  EXPECT_EQ(obj->RefCount(), 1);  // the answering forms take no reference
  {
    TInterfacePtr<IShape> shape;
    // This form stores the interface in shape and so takes a reference, which goes when the block
    // ends.
    EXPECT_TRUE(Supports(obj, shape));
    EXPECT_EQ(obj->RefCount(), 2);
    EXPECT_EQ(shape->Corners(), 4);
    TInterfacePtr<IUnused> none;
    EXPECT_FALSE(Supports(obj, none));
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(obj->RefCount(), 1);
  TObject* nothing = nullptr;
  EXPECT_FALSE(Supports(nothing, IShape::IID));
  EXPECT_FALSE(Supports(static_cast<IUnknown*>(nullptr), IShape::IID));
  TObject plain;
  // A plain TObject implements no interface, so even IUnknown is refused.
  EXPECT_FALSE(Supports(&plain, IUnknown::IID));
  hold.Reset();
  EXPECT_FALSE(alive);
}

TEST(Interfaces, UncountedObjectOutlivesItsReferences) {
  auto* owned = new TOwnedShape;
  {
    TInterfacePtr<IShape> a;
    // Out passes the empty pointer's storage to the form that takes a GUID, which fills it in.
    ASSERT_TRUE(Supports(static_cast<TObject*>(owned), IShape::IID, a.Out()));
    TInterfacePtr<IShape> b = a;
    EXPECT_EQ(b->_AddRef(), -1);
    EXPECT_EQ(b->_Release(), -1);
  }
  EXPECT_EQ(owned->Corners(), 5);  // still alive: its owner frees it
  // The delete has to come after the block, because a and b still call _Release on the object as
  // they go out of scope.
  delete owned;
}

TEST(Interfaces, IntfCastRaisesWhenUnsupported) {
  TInterfacePtr<IShape> shape = new TSquare;
  EXPECT_EQ(IntfCast<ISquare>(shape)->Side(), 3);
  try {
    IntfCast<IUnused>(shape);
    FAIL();
  } catch (const EIntfCastError& E) {
    EXPECT_EQ(E.Message(), "Interface not supported");
  }
  // An empty pointer is no error: the cast gives an empty result and raises only when a real
  // object lacks the interface.
  EXPECT_FALSE(IntfCast<ISquare>(TInterfacePtr<IShape>()));
}
