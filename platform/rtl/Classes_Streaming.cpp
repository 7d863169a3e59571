/*
 * Saves a component tree as a binary stream and builds it again from one. A writer walks the
 * published properties, skips those equal to a default or to an ancestor's value, and then writes
 * the children; a reader must consume the same layout in the same order, since nothing in it is
 * indexed. References between components are read as names and parked in one process-wide, locked
 * list until their targets exist, and Loaded runs after that. Both sides buffer, so the stream's
 * own position is right only after a flush. The tail handles whole components in streams, files
 * and text, and the lines of string lists.
 */
#include "Classes.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <mutex>

#include "CodePage.h"
#include "Variants.h"
#if __has_include("Classes_TextForm.h")
#include "Classes_TextForm.h"
#define VYX_HAVE_TEXT_FORM 1
#endif

// The float code copies the raw bytes of a long double, so a platform with another precision must
// fail to build instead of writing bytes the reader would take for something else.
static_assert(LDBL_MANT_DIG == 64, "vaExtended is written from the 80-bit long double");

VYX_IMPLEMENT_CLASS(TFiler)
VYX_IMPLEMENT_CLASS(TWriter)
VYX_IMPLEMENT_CLASS(TReader)

namespace {
// Deeper nesting than this (components, lists, collections) is refused as a damaged stream.
constexpr int MaxNesting = 512;

[[noreturn]] void InvalidImage() { throw EReadError("Invalid stream format"); }
[[noreturn]] void ReadFail() { throw EReadError("Stream read error"); }

bool IsComponentProp(PPropInfo P) {
  return P->PropType && P->PropType->Kind == tkClass && P->PropType->Data.ClassType &&
         P->PropType->Data.ClassType->InheritsFrom(TComponent::StaticClass());
}
}  // namespace

// A BufSize of zero or less becomes 4096. The buffer must not be empty: TWriter::Write could then
// never move a byte and its loop would not end.
TFiler::TFiler(TStream* Stream, Integer BufSize) : FStream(Stream), FBuffer(size_t(BufSize > 0 ? BufSize : 4096)) {}

// ---- TWriter --------------------------------------------------------------------------------

TWriter::TWriter(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {}

TWriter::~TWriter() {
  // A failed flush has nowhere to go from a destructor; callers that care call FlushBuffer.
  try {
    WriteBuffer();
  } catch (...) {
  }
}

// FBufPos goes back to zero only after the stream took the bytes, so when the stream throws they
// stay buffered and the destructor tries them once more.
void TWriter::WriteBuffer() {
  if (FBufPos > 0) {
    FStream->WriteBuffer(FBuffer.data(), FBufPos);
    FBufPos = 0;
  }
}

void TWriter::FlushBuffer() { WriteBuffer(); }

void TWriter::SetRoot(TComponent* Value) {
  TFiler::SetRoot(Value);
  FLookupRoot = Value;
}

void TWriter::Write(const void* Buf, Integer Count) {
  auto* p = static_cast<const Byte*>(Buf);
  // Most writes are a few bytes that fit the buffer.
  if (Count > 0 && Count <= Integer(FBuffer.size()) - FBufPos) {
    Byte* d = FBuffer.data() + FBufPos;
    if (Count == 1) *d = *p;
    else std::memcpy(d, p, size_t(Count));
    FBufPos += Count;
    return;
  }
  // Fills the buffer piece by piece and empties it only when it is full. With 4090 of 4096 bytes
  // used, a write of 10 copies 6, flushes, then copies 4.
  while (Count > 0) {
    if (FBufPos == Integer(FBuffer.size())) WriteBuffer();
    Integer n = std::min(Count, Integer(FBuffer.size()) - FBufPos);
    std::memcpy(FBuffer.data() + FBufPos, p, size_t(n));
    FBufPos += n;
    p += n;
    Count -= n;
  }
}

Int64 TWriter::GetPosition() const { return FStream->Position() + FBufPos; }

void TWriter::SetPosition(Int64 Value) {
  WriteBuffer();
  FStream->SetPosition(Value);
}

void TWriter::WriteValue(TValueType Value) {
  Byte b = Value;
  Write(&b, 1);
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteChar(Char Value) { WriteString(String(1, Value)); }

void TWriter::WriteWideChar(WideChar Value) { WriteWideString(WideString(1, Value)); }

// The tag decides how many bytes follow, and ReadInt64 relies on the same pairing: vaInt8 has 1
// byte, vaInt16 has 2, vaInt32 has 4 and the remaining type has 8.
void TWriter::WriteInteger(Int64 Value) {
  TValueType t = IntegerValueType(Value);
  WriteValue(t);
  switch (t) {
    case vaInt8: { int8_t v = int8_t(Value); Write(&v, 1); break; }
    case vaInt16: { int16_t v = int16_t(Value); Write(&v, 2); break; }
    case vaInt32: { int32_t v = int32_t(Value); Write(&v, 4); break; }
    default: Write(&Value, 8); break;
  }
}

void TWriter::WriteFloat(Extended Value) {
  WriteValue(vaExtended);
  // A long double may take more room in memory than the ExtendedValueSize bytes that go into the
  // stream. The copy in a zeroed buffer lets the padding beyond them be left out.
  Byte b[16] = {};
  std::memcpy(b, &Value, sizeof(Value));
  Write(b, Integer(ExtendedValueSize));
}

void TWriter::WriteSingle(Single Value) {
  WriteValue(vaSingle);
  Write(&Value, 4);
}

void TWriter::WriteCurrency(Currency Value) {
  WriteValue(vaCurrency);
  Write(&Value.Raw, 8);
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  Write(&Value, 8);
}

// Lengths up to MaxShortStringValue take a one-byte count, longer ones a four-byte count under
// another tag. The upper bound keeps the cast to int32_t from turning negative, which
// CheckedLength would refuse on reading.
void TWriter::WriteString(const String& Value) {
  if (Value.size() <= MaxShortStringValue) {
    WriteValue(vaString);
    Byte l = Byte(Value.size());
    Write(&l, 1);
  } else {
    if (Value.size() > size_t(INT32_MAX)) throw EWriteError("Stream write error");
    WriteValue(vaLString);
    int32_t l = int32_t(Value.size());
    Write(&l, 4);
  }
  Write(Value.data(), Integer(Value.size()));
}

void TWriter::WriteWideString(const WideString& Value) {
  // The count is in characters, but the reader doubles it to get bytes, so it is held to half of
  // INT32_MAX, which is 1073741823.
  if (Value.size() > size_t(INT32_MAX / 2)) throw EWriteError("Stream write error");
  WriteValue(vaWString);
  int32_t l = int32_t(Value.size());
  Write(&l, 4);
  for (char16_t c : Value) {
    Byte b[2] = {Byte(c & 0xFF), Byte(c >> 8)};
    Write(b, 2);
  }
}

void TWriter::WriteUTF8String(const String& Utf8) {
  if (Utf8.size() > size_t(INT32_MAX)) throw EWriteError("Stream write error");
  WriteValue(vaUTF8String);
  int32_t l = int32_t(Utf8.size());
  Write(&l, 4);
  Write(Utf8.data(), l);
}

// Four words have tags of their own and carry no text; ReadIdent turns the tags back into words.
// The match ignores case, so "TRUE" comes back as "True".
void TWriter::WriteIdent(const String& Ident) {
  if (SameText(Ident, "False")) WriteValue(vaFalse);
  else if (SameText(Ident, "True")) WriteValue(vaTrue);
  else if (SameText(Ident, "Null")) WriteValue(vaNull);
  else if (SameText(Ident, "nil")) WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteStr(const String& Value) {
  // A short string: longer names are cut, as the format cannot hold them.
  Byte l = Byte(std::min<size_t>(Value.size(), 255));
  Write(&l, 1);
  Write(Value.data(), l);
}

// Each bit that is set goes out as the name of its element, or as its number when there is no
// element type, and an empty string ends the set. A value of 5 has bits 0 and 2, so elements 0 and
// 2 are written.
void TWriter::WriteSet(PTypeInfo SetType, Integer Value) {
  WriteValue(vaSet);
  PTypeInfo comp = SetType ? SetType->Data.CompType : nullptr;
  for (int i = 0; i < 32; ++i)
    if (uint32_t(Value) & (1u << i)) WriteStr(comp ? GetEnumName(comp, i) : IntToStr(i));
  WriteStr("");
}

void TWriter::WriteVariant(const Variant& Value) {
  if (VarIsArray(Value)) {
    WriteListBegin();
    for (Integer i = VarArrayLowBound(Value, 1); i <= VarArrayHighBound(Value, 1); ++i)
      WriteVariant(VarArrayGet(Value, {i}));
    WriteListEnd();
    return;
  }
  switch (VarType(Value) & varTypeMask) {
    case varEmpty: WriteValue(vaNil); break;
    case varNull: WriteValue(vaNull); break;
    case varOleStr: WriteWideString(VarToWideStr(Value)); break;
    case varString: WriteString(VarToStr(Value)); break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: WriteInteger(Value.AsInteger()); break;
    case varLongWord:
    case varInt64: WriteInteger(Value.AsInt64()); break;
    case varSingle: WriteSingle(Value.AsSingle()); break;
    case varDouble: WriteFloat(Value.AsDouble()); break;
    case varCurrency: WriteCurrency(Value.AsCurrency()); break;
    case varDate: WriteDate(VarToDateTime(Value)); break;
    case varBoolean: WriteBoolean(Value.AsBoolean()); break;
    default: throw EWriteError("Stream write error");
  }
}

void TWriter::WriteCollection(TCollection* Value) {
  WriteValue(vaCollection);
  if (Value) {
    String saved = FPropPath;
    TPersistent* oldAncestor = FAncestor;
    auto* ancestorColl = dynamic_cast<TCollection*>(FAncestor);
    // Each item starts a property path of its own. A prefix left from an enclosing object, such as
    // "Options.", would make the reader look for that object inside the item.
    FPropPath.clear();
    try {
      for (Integer i = 0; i < Value->Count(); ++i) {
        // Items are compared with the ancestor's item at the same index; items past the ancestor's
        // count are compared with the plain defaults.
        FAncestor = ancestorColl && i < ancestorColl->Count() ? ancestorColl->Items(i) : nullptr;
        WriteListBegin();
        WriteProperties(Value->Items(i));
        WriteListEnd();
      }
    } catch (...) {
      FPropPath = saved;
      FAncestor = oldAncestor;
      throw;
    }
    FPropPath = saved;
    FAncestor = oldAncestor;
  }
  WriteListEnd();
}

// The length stands before the data, so the data is first gathered in memory. WriteData gets this
// temporary stream, not the target, and must not keep a pointer to it.
void TWriter::WriteBinary(TStreamProc WriteData) {
  TMemoryStream ms;
  WriteData(&ms);
  if (ms.Size() > INT32_MAX) throw EWriteError("Stream write error");
  WriteValue(vaBinary);
  int32_t n = int32_t(ms.Size());
  Write(&n, 4);
  Write(ms.Memory(), n);
}

void TWriter::WriteSignature() { Write(FilerSignature, Integer(FilerSignatureSize)); }

// Without flags there is no prefix byte at all. ReadPrefix therefore looks at the first byte and
// gives it back when it is already the length of the class name.
void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  if (Flags == 0) return;
  Byte b = Byte(FilerFlagsPrefix | Flags);
  Write(&b, 1);
  if (HasFilerFlag(Flags, ffChildPos)) WriteInteger(AChildPos);
}

void TWriter::DefineProperty(const String& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    WriteData(this);
  }
}

void TWriter::DefineBinaryProperty(const String& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (HasData && WriteData) {
    WritePropName(Name);
    WriteBinary(WriteData);
  }
}

// Nested objects have no record of their own in the stream. WriteProperty puts "Font." in
// FPropPath, so a Size inside it is written as "Font.Size".
void TWriter::WritePropName(const String& PropName) {
  if (FPropPath.empty()) WriteStr(PropName);
  else WriteStr(FPropPath + PropName);
}

void TWriter::WriteRootComponent(TComponent* ARoot) { WriteDescendent(ARoot, nullptr); }

// These fields must be set before WriteComponent runs: it leaves FAncestor alone for the root, and
// GetComponentValue needs the lookup root that SetRoot gives. With a null AAncestor the component
// is compared with its defaults only.
void TWriter::WriteDescendent(TComponent* ARoot, TComponent* AAncestor) {
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  SetRoot(ARoot);
  WriteSignature();
  WriteComponent(ARoot);
}

void TWriter::WriteComponent(TComponent* Component) {
  bool had = Component->FComponentState.Contains(csWriting);
  Component->FComponentState.Include(csWriting);
  try {
    // A child of the root that the ancestor root also has is written as its difference.
    TPersistent* saved = FAncestor;
    if (Component != FRoot) {
      FAncestor = nullptr;
      if (FRootAncestor) {
        // A child is matched to the ancestor's child of the same name, and OnFindAncestor may put
        // another in its place. Without a match FAncestor is null and the defaults decide.
        TComponent* a = FRootAncestor->FindComponent(Component->Name());
        if (OnFindAncestor) {
          TComponent* ra = FRootAncestor;
          OnFindAncestor(this, Component, Component->Name(), a, ra);
        }
        FAncestor = a;
      }
    }
    try {
      Component->WriteState(this);
    } catch (...) {
      FAncestor = saved;
      throw;
    }
    FAncestor = saved;
  } catch (...) {
    if (!had) Component->FComponentState.Exclude(csWriting);
    throw;
  }
  if (!had) Component->FComponentState.Exclude(csWriting);
}

// The layout is an optional prefix, class name, component name, properties, end mark, children,
// end mark. ReadComponent and ReadDataInner take it in this order, so a change here needs the same
// change there.
void TWriter::WriteData(TComponent* Instance) {
  TFilerFlags flags = 0;
  // The inherited flag makes the reader find the component in place instead of creating it. The
  // root does not get it, as ReadRootComponent takes or creates the root directly.
  if (FAncestor && Instance != FRoot) flags |= FilerFlagBit(ffInherited);
  if (Instance->ComponentState().Contains(csInline)) flags |= FilerFlagBit(ffInline);
  WritePrefix(flags, FChildPos);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  WriteProperties(Instance);
  WriteListEnd();
  WriteChildren(Instance);
  WriteListEnd();
}

void TWriter::WriteChildren(TComponent* Component) {
  if (FIgnoreChildren) return;
  TComponent* oldLookup = FLookupRoot;
  TComponent* oldRootAncestor = FRootAncestor;
  TPersistent* oldAncestor = FAncestor;
  // A child that is a root of its own (a frame) is where references are named from.
  if (Component != FRoot && Component->ComponentState().Contains(csInline)) {
    FLookupRoot = Component;
    // Inside an inline component the children are matched against that component's own ancestor,
    // not the outer one. FAncestor is what WriteComponent found for it, and null when nothing
    // matched.
    FRootAncestor = dynamic_cast<TComponent*>(FAncestor);
  }
  try {
    Component->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
  } catch (...) {
    FLookupRoot = oldLookup;
    FRootAncestor = oldRootAncestor;
    FAncestor = oldAncestor;
    throw;
  }
  FLookupRoot = oldLookup;
  FRootAncestor = oldRootAncestor;
  FAncestor = oldAncestor;
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (PPropInfo p : GetPropList(Instance))
    if (IsStoredProp(Instance, p)) WriteProperty(Instance, p);
  Instance->DefineProperties(this);
}

// The tests run in this order: a component owned by the lookup root gives its bare name, such as
// "Button1", the lookup root itself gives "Owner", and one owned by another named component gives
// "Form2.Button1". An empty result means no name can be made, and WriteProperty then leaves the
// property out.
String TWriter::GetComponentValue(TComponent* Component) {
  if (Component->Owner() == FLookupRoot) return Component->Name();
  if (Component == FLookupRoot) return "Owner";
  if (Component->Owner() && !Component->Owner()->Name().empty() && !Component->Name().empty())
    return Component->Owner()->Name() + "." + Component->Name();
  if (!Component->Name().empty()) return Component->Name() + ".Owner";
  return String();
}

String TWriter::GetMethodName(const TMethod& Method) {
  if (!FLookupRoot) return String();
  String name = MethodName(FLookupRoot, Method.Code);
  // Only a method of the lookup root itself can be named; another object's is not written.
  if (name.empty() || MethodOf(FLookupRoot, name) != Method) return String();
  return name;
}

bool TWriter::IsDefaultValue(TPersistent* Instance, PPropInfo P) {
  // The ancestor's value is read through the ancestor's own property of that name and type.
  TPersistent* anc = FAncestor;
  PPropInfo AP = anc ? GetPropInfo(anc, P->Name) : nullptr;
  // The ancestor counts only if its property has the same type and can be read; otherwise the
  // property's own default decides.
  if (!AP || AP->PropType != P->PropType || !AP->HasGetter) anc = nullptr;
  switch (P->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
      Int64 v = 0;
      GetPropRaw(Instance, P, &v);
      if (anc) {
        Int64 a = 0;
        GetPropRaw(anc, AP, &a);
        return v == a;
      }
      // Without an ancestor an ordinal equals its default only when one was declared. The low 32
      // bits are compared as a signed number, so v = 0xFFFFFFFF matches a Default of -1.
      return P->Default != NoDefault && Integer(uint32_t(uint64_t(v))) == P->Default;
    }
    case tkInt64: {
      Int64 v = GetInt64Prop(Instance, P);
      return anc ? v == GetInt64Prop(anc, AP) : v == 0;
    }
    case tkFloat: {
      Extended v = GetFloatProp(Instance, P);
      return anc ? v == GetFloatProp(anc, AP) : v == 0;
    }
    case tkString:
    case tkLString: {
      String v = GetStrProp(Instance, P);
      return anc ? v == GetStrProp(anc, AP) : v.empty();
    }
    case tkWString: {
      WideString v = GetWideStrProp(Instance, P);
      return anc ? v == GetWideStrProp(anc, AP) : v.empty();
    }
    case tkVariant: {
      Variant v = GetVariantProp(Instance, P);
      if (!anc) return VarIsClear(v);
      try {
        // The types are compared first, so an integer 1 and a string "1" differ here even if
        // VarSameValue finds them equal.
        return VarType(v) == VarType(GetVariantProp(anc, AP)) && VarSameValue(v, GetVariantProp(anc, AP));
      } catch (EVariantError&) {
        return false;  // values that cannot be compared differ
      }
    }
    case tkMethod: {
      TMethod m = GetMethodProp(Instance, P);
      if (anc) {
        // The same entry is the same published method, whichever root it is bound to.
        TMethod a = GetMethodProp(anc, AP);
        return m.Code == a.Code;
      }
      return m.Code == nullptr;
    }
    case tkClass: {
      TObject* o = GetObjectProp(Instance, P);
      if (auto* c = dynamic_cast<TComponent*>(o); c && !c->ComponentStyle().Contains(csSubComponent)) {
        if (anc) {
          // The ancestor's tree has components of its own, so pointers would differ even for
          // matching references; the names are compared instead.
          auto* a = dynamic_cast<TComponent*>(GetObjectProp(anc, AP));
          return a && SameText(a->Name(), c->Name());
        }
        return false;
      }
      if (!o) {
        // Nil is not a default when the ancestor has an object here: it must be written, or the
        // reader would keep the inherited one.
        if (anc) return GetObjectProp(anc, AP) == nullptr;
        return true;
      }
      return false;  // nested persistents and collections write what differs themselves
    }
    default: return true;
  }
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo P) {
  if (!P->PropType || !P->HasGetter) return;
  // A subcomponent needs no setter: its properties are written one by one under a dotted path, and
  // the reader reaches the existing object through the getter.
  bool subComponentValue = false;
  if (P->PropType->Kind == tkClass) {
    auto* c = dynamic_cast<TComponent*>(GetObjectProp(Instance, P));
    subComponentValue = c && c->ComponentStyle().Contains(csSubComponent);
  }
  if (!P->HasSetter && !subComponentValue) return;
  if (IsDefaultValue(Instance, P)) return;
  switch (P->PropType->Kind) {
    case tkInteger: {
      Integer v = GetOrdProp(Instance, P);
      WritePropName(P->Name);
      String ident;
      // A registered converter may turn the number into a name. If there is none or it declines,
      // an unsigned type goes through uint32_t, so the bits of -1 are written as 4294967295 and
      // not as -1.
      if (TIntToIdent f = FindIntToIdent(P->PropType); f && f(v, ident)) WriteIdent(ident);
      else if (P->PropType->Data.OrdType == otULong) WriteInteger(Int64(uint32_t(v)));
      else WriteInteger(v);
      break;
    }
    case tkChar:
      WritePropName(P->Name);
      WriteChar(Char(GetOrdProp(Instance, P)));
      break;
    case tkWChar:
      WritePropName(P->Name);
      WriteWideChar(WideChar(GetOrdProp(Instance, P)));
      break;
    case tkEnumeration:
      WritePropName(P->Name);
      WriteIdent(GetEnumName(P->PropType, GetOrdProp(Instance, P)));
      break;
    case tkSet:
      WritePropName(P->Name);
      WriteSet(P->PropType, GetOrdProp(Instance, P));
      break;
    case tkInt64:
      WritePropName(P->Name);
      WriteInteger(GetInt64Prop(Instance, P));
      break;
    case tkFloat: {
      Extended v = GetFloatProp(Instance, P);
      WritePropName(P->Name);
      if (IsDateTimeType(P->PropType)) WriteDate(TDateTime(v));
      else if (P->PropType->Data.FloatType == ftSingle) WriteSingle(Single(v));
      else if (P->PropType->Data.FloatType == ftCurr) WriteCurrency(Currency::FromRaw(Int64(Round(v * 10000.0L))));
      else WriteFloat(v);
      break;
    }
    case tkString:
    case tkLString:
      WritePropName(P->Name);
      WriteString(GetStrProp(Instance, P));
      break;
    case tkWString:
      WritePropName(P->Name);
      WriteWideString(GetWideStrProp(Instance, P));
      break;
    case tkVariant:
      WritePropName(P->Name);
      WriteVariant(GetVariantProp(Instance, P));
      break;
    case tkMethod: {
      TMethod m = GetMethodProp(Instance, P);
      // IsDefaultValue lets a null method through only if the ancestor has a handler here; the
      // explicit nil clears that handler on reading.
      if (!m.Code) {
        WritePropName(P->Name);
        WriteValue(vaNil);
        break;
      }
      String name = GetMethodName(m);
      if (name.empty()) break;  // a handler the lookup root does not publish cannot be named
      WritePropName(P->Name);
      WriteIdent(name);
      break;
    }
    case tkClass: {
      TObject* o = GetObjectProp(Instance, P);
      if (!o) {
        WritePropName(P->Name);
        WriteValue(vaNil);
        break;
      }
      auto* comp = dynamic_cast<TComponent*>(o);
      if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
        String ref = GetComponentValue(comp);
        if (ref.empty()) break;
        WritePropName(P->Name);
        WriteIdent(ref);
        break;
      }
      auto* pers = dynamic_cast<TPersistent*>(o);
      if (!pers) break;
      TPersistent* oldAnc = FAncestor;
      String savedPath = FPropPath;
      TPersistent* subAnc = nullptr;
      if (FAncestor && GetPropInfo(FAncestor, P->Name))
        subAnc = dynamic_cast<TPersistent*>(GetObjectProp(FAncestor, GetPropInfo(FAncestor, P->Name)));
      try {
        // A collection is one value under its own name. Other nested objects have no value of
        // their own and are flattened into dotted properties.
        if (auto* coll = dynamic_cast<TCollection*>(pers)) {
          FAncestor = subAnc;
          WritePropName(P->Name);
          WriteCollection(coll);
        } else {
          FPropPath = FPropPath + P->Name + ".";
          FAncestor = subAnc;
          WriteProperties(pers);
        }
      } catch (...) {
        FAncestor = oldAnc;
        FPropPath = savedPath;
        throw;
      }
      FAncestor = oldAnc;
      FPropPath = savedPath;
      break;
    }
    default: break;
  }
}

// ---- fix-ups -------------------------------------------------------------------------------

namespace {
// One reference still to be set: Prop of Instance is to point to the component called Name, as
// seen from Root. The pointers are not owned, so an entry has to leave the list before its objects
// are freed; ReadComponent does this through RemoveFixupReferences.
struct TFixup {
  TComponent* Component;  // the component whose reading made the reference
  TPersistent* Instance;  // it, or one of its nested persistents
  PPropInfo Prop;
  TComponent* Root;
  String Name;
};
// The lock is recursive because TryFixup runs property setters while it is held, and a setter may
// come back to this list.
struct TFixups {
  std::recursive_mutex Lock;
  std::vector<TFixup> List;
};
TFixups& Fixups() {
  static TFixups f;
  return f;
}
// Loaded calls can be put off until a group of roots is read. Each thread has its own current list
// and a stack of the outer ones, so these need no lock. A null GlobalLoaded means nothing is put
// off.
thread_local std::vector<std::vector<TComponent*>*> GlobalLoadedStack;
thread_local std::vector<TComponent*>* GlobalLoaded = nullptr;

// The component of a reference: "Name" or "A.B" below Root, "Owner" for Root itself,
// "Form2.Name" and "Form2.Owner" through FindGlobalComponent.
TComponent* ResolveReference(TComponent* Root, const String& Name) {
  if (SameText(Name, "Owner")) return Root;
  if (TComponent* c = FindNestedComponent(Root, Name)) return c;
  return nullptr;
}

bool TryFixup(const TFixup& F) {
  TComponent* c = ResolveReference(F.Root, F.Name);
  if (!c) return false;
  SetObjectProp(F.Instance, F.Prop, c);
  return true;
}

void AddFixup(TFixup F) {
  auto& f = Fixups();
  std::lock_guard<std::recursive_mutex> g(f.Lock);
  f.List.push_back(std::move(F));
}
}  // namespace

// Walks a dotted path part by part and gives null as soon as one is not found. Only the first part
// may fall back to a global component, and there "Owner" means Root itself. For "Form2.Button1",
// Root is asked for Form2, then the global lookup, and Button1 is sought in the result.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath) {
  TComponent* cur = Root;
  size_t pos = 0;
  bool first = true;
  while (pos <= NamePath.size()) {
    size_t dot = NamePath.find('.', pos);
    String part = NamePath.substr(pos, dot == String::npos ? String::npos : dot - pos);
    TComponent* next = nullptr;
    if (SameText(part, "Owner") && cur) next = first ? cur : cur->Owner();
    if (!next && cur) next = cur->FindComponent(part);
    if (!next && first) next = FindGlobalComponent(part);
    if (!next) return nullptr;
    cur = next;
    first = false;
    if (dot == String::npos) break;
    pos = dot + 1;
  }
  return cur;
}

void GlobalFixupReferences() {
  auto& f = Fixups();
  std::lock_guard<std::recursive_mutex> g(f.Lock);
  for (size_t i = 0; i < f.List.size();) {
    // The entry is copied because the setter run by TryFixup may add fix-ups, and the vector may
    // then move its elements. The index advances only when nothing was erased, as erasing pulls
    // the next entry into place i.
    TFixup fx = f.List[i];
    if (TryFixup(fx)) f.List.erase(f.List.begin() + Integer(i));
    else ++i;
  }
}

// With a RootName, only references that start with that name and a dot go: "Form2.Button1" matches
// Form2, while a plain "Button1" stays. A null Root stands for every root; otherwise it may be the
// root or the referring component.
void RemoveFixupReferences(TComponent* Root, const String& RootName) {
  auto& f = Fixups();
  std::lock_guard<std::recursive_mutex> g(f.Lock);
  std::erase_if(f.List, [&](const TFixup& x) {
    if (!RootName.empty()) {
      size_t dot = x.Name.find('.');
      return (!Root || x.Root == Root || x.Component == Root) && dot != String::npos &&
             SameText(x.Name.substr(0, dot), RootName);
    }
    return !Root || x.Root == Root || x.Component == Root;
  });
}

std::vector<String> GetFixupReferenceNames(TComponent* Root) {
  auto& f = Fixups();
  std::lock_guard<std::recursive_mutex> g(f.Lock);
  std::vector<String> r;
  for (const TFixup& x : f.List)
    if (!Root || x.Root == Root) r.push_back(x.Name);
  return r;
}

void BeginGlobalLoading() {
  GlobalLoadedStack.push_back(GlobalLoaded);
  GlobalLoaded = new std::vector<TComponent*>();
}

void NotifyGlobalLoading() {
  if (!GlobalLoaded) return;
  // Loaded may itself read components, which appends to GlobalLoaded, so the loop runs over a
  // copy. This call has to come before EndGlobalLoading, which discards the list without calling
  // Loaded.
  std::vector<TComponent*> list = *GlobalLoaded;
  for (TComponent* c : list) c->Loaded();
}

void EndGlobalLoading() {
  delete GlobalLoaded;
  GlobalLoaded = nullptr;
  if (!GlobalLoadedStack.empty()) {
    GlobalLoaded = GlobalLoadedStack.back();
    GlobalLoadedStack.pop_back();
  }
}

// ---- TReader --------------------------------------------------------------------------------

struct TReaderNesting {
  TReader* R;
  // Counts the depth for as long as the guard lives. The count is taken back by hand before the
  // throw, as the destructor does not run when a constructor fails. Level 513 is the first to be
  // refused.
  explicit TReaderNesting(TReader* AR) : R(AR) {
    if (++R->FDepth > MaxNesting) {
      --R->FDepth;
      InvalidImage();
    }
  }
  ~TReaderNesting() { --R->FDepth; }
};

TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize) {}

TReader::~TReader() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TReader::SetRoot(TComponent* Value) {
  TFiler::SetRoot(Value);
  FLookupRoot = Value;
}

// With 4096 bytes read ahead and 100 of them used, the stream moves back by 3996.
void TReader::FlushBuffer() {
  // Gives back what was read ahead, so the stream stands right after the last byte used.
  if (FBufEnd > FBufPos) FStream->Seek(Int64(FBufPos) - FBufEnd, soCurrent);
  FBufPos = FBufEnd = 0;
}

void TReader::FillBuffer() {
  FBufPos = 0;
  FBufEnd = Integer(FStream->Read(FBuffer.data(), Int64(FBuffer.size())));
  if (FBufEnd <= 0) {
    FBufEnd = 0;
    ReadFail();
  }
}

void TReader::Read(void* Buf, Integer Count) {
  auto* p = static_cast<Byte*>(Buf);
  while (Count > 0) {
    if (FBufPos == FBufEnd) FillBuffer();
    Integer n = std::min(Count, FBufEnd - FBufPos);
    std::memcpy(p, FBuffer.data() + FBufPos, size_t(n));
    FBufPos += n;
    p += n;
    Count -= n;
  }
}

Int64 TReader::GetPosition() const { return FStream->Position() - (FBufEnd - FBufPos); }

// A target inside the buffered range only moves FBufPos, which makes going back to the start of a
// value cheap. The stream stands at the end of the buffer, so the buffer starts FBufEnd bytes
// earlier: a stream at 5000 with 1000 buffered covers 4000 to 5000.
void TReader::SetPosition(Int64 Value) {
  Int64 bufStart = FStream->Position() - FBufEnd;
  if (Value >= bufStart && Value <= bufStart + FBufEnd) {
    FBufPos = Integer(Value - bufStart);
  } else {
    FStream->SetPosition(Value);
    FBufPos = FBufEnd = 0;
  }
}

TValueType TReader::ReadValue() {
  Byte b;
  Read(&b, 1);
  if (!IsValueType(b)) InvalidImage();
  return TValueType(b);
}

// Looks at the tag without using it up. Stepping back one byte works even after a refill, because
// the byte just read lies in the current buffer and FBufPos is at least 1.
TValueType TReader::NextValue() {
  TValueType t = ReadValue();
  --FBufPos;
  return t;
}

// On a mismatch the whole wrong value is skipped before the error is raised, so the stream stands
// at the next item. ReadBoolean, ReadInt64 and ReadIdent do the same.
void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) {
    --FBufPos;
    SkipValue();
    PropValueError();
  }
}

bool TReader::EndOfList() {
  Byte b;
  Read(&b, 1);
  --FBufPos;
  return b == vaNull;
}

void TReader::PropValueError() { throw EReadError("Invalid property value"); }

void TReader::PropertyError(const String& Name) { throw EReadError("Property %s does not exist", {Name}); }

bool TReader::ReadBoolean() {
  TValueType t = ReadValue();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  --FBufPos;
  SkipValue();
  PropValueError();
}

Char TReader::ReadChar() {
  TValueType t = NextValue();
  if (IsIntegerValueType(t)) return Char(ReadInteger());
  String s = ReadString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

WideChar TReader::ReadWideChar() {
  TValueType t = NextValue();
  if (IsIntegerValueType(t)) return WideChar(ReadInteger());
  WideString s = ReadWideString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

Int64 TReader::ReadInt64() {
  TValueType t = ReadValue();
  switch (t) {
    case vaInt8: { int8_t v; Read(&v, 1); return v; }
    case vaInt16: { int16_t v; Read(&v, 2); return v; }
    case vaInt32: { int32_t v; Read(&v, 4); return v; }
    case vaInt64: { int64_t v; Read(&v, 8); return v; }
    default:
      --FBufPos;
      SkipValue();
      PropValueError();
  }
}

Integer TReader::ReadInteger() {
  Int64 v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) PropValueError();
  return Integer(v);
}

// Accepts the four float tags as well as integers, so a property can change its numeric type and
// still be read. A currency count of 12500 becomes 1.25, and other tags go to ReadInt64, which
// refuses non-numbers.
Extended TReader::ReadFloat() {
  TValueType t = NextValue();
  switch (t) {
    case vaExtended: {
      ReadValue();
      Byte b[16] = {};
      Read(b, Integer(ExtendedValueSize));
      Extended v;
      std::memcpy(&v, b, sizeof(v));
      return v;
    }
    case vaSingle: {
      ReadValue();
      Single v;
      Read(&v, 4);
      return v;
    }
    case vaDate: {
      ReadValue();
      double v;
      Read(&v, 8);
      return v;
    }
    case vaCurrency: {
      ReadValue();
      Int64 v;
      Read(&v, 8);
      return Extended(v) / 10000.0L;
    }
    default: return Extended(ReadInt64());
  }
}

Single TReader::ReadSingle() { return Single(ReadFloat()); }

Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    Int64 v;
    Read(&v, 8);
    return Currency::FromRaw(v);
  }
  return Currency::FromRaw(Int64(Round(ReadFloat() * 10000.0L)));
}

TDateTime TReader::ReadDate() { return TDateTime(ReadFloat()); }

namespace {
Integer CheckedLength(TReader* R, int32_t L) {
  if (L < 0) InvalidImage();
  // A length beyond the data left is a damaged stream, not a request to allocate.
  Int64 left = R->Stream()->Size() - R->Position();
  if (Int64(L) > left) throw EReadError("Stream read error");
  return L;
}
}  // namespace

String TReader::ReadString() {
  TValueType t = ReadValue();
  switch (t) {
    case vaString: {
      Byte l;
      Read(&l, 1);
      String s(l, '\0');
      Read(s.data(), l);
      return s;
    }
    case vaLString:
    case vaUTF8String: {
      int32_t l;
      Read(&l, 4);
      String s(size_t(CheckedLength(this, l)), '\0');
      Read(s.data(), l);
      return t == vaUTF8String ? WideToAnsi(Utf8ToWide(s)) : s;
    }
    case vaWString: {
      // The tag goes back because ReadWideString reads it itself. That method handles vaWString
      // directly, so the two cannot keep calling each other.
      --FBufPos;
      return WideToAnsi(ReadWideString());
    }
    default:
      --FBufPos;
      SkipValue();
      PropValueError();
  }
}

WideString TReader::ReadWideString() {
  TValueType t = NextValue();
  if (t == vaWString) {
    ReadValue();
    int32_t l;
    Read(&l, 4);
    // The limit keeps l * 2 within int32_t: 1073741823 doubled is 2147483646.
    if (l < 0 || l > INT32_MAX / 2) InvalidImage();
    CheckedLength(this, l * 2);
    WideString w(size_t(l), u'\0');
    for (int32_t i = 0; i < l; ++i) {
      Byte b[2];
      Read(b, 2);
      w[size_t(i)] = char16_t(b[0] | (b[1] << 8));
    }
    return w;
  }
  if (t == vaUTF8String) {
    ReadValue();
    int32_t l;
    Read(&l, 4);
    String s(size_t(CheckedLength(this, l)), '\0');
    Read(s.data(), l);
    return Utf8ToWide(s);
  }
  return AnsiToWide(ReadString());
}

String TReader::ReadStr() {
  Byte l;
  Read(&l, 1);
  String s(l, '\0');
  Read(s.data(), l);
  return s;
}

String TReader::ReadIdent() {
  TValueType t = ReadValue();
  switch (t) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    default:
      --FBufPos;
      SkipValue();
      PropValueError();
  }
}

Integer TReader::ReadSet(PTypeInfo SetType) {
  if (ReadValue() != vaSet) {
    --FBufPos;
    SkipValue();
    PropValueError();
  }
  PTypeInfo comp = SetType ? SetType->Data.CompType : nullptr;
  uint32_t r = 0;
  for (;;) {
    String n = ReadStr();
    if (n.empty()) break;
    // Without element information the names must be plain numbers. An unknown name shows as a
    // value below 0, and numbers above 31 have no bit in the result. Elements 0 and 2 give 5.
    Integer e = comp ? GetEnumValue(comp, n) : -1;
    if (!comp && !TryStrToInt(n, e)) e = -1;
    if (e < 0 || e > 31) {
      SkipSetBody();
      PropValueError();
    }
    r |= 1u << e;
  }
  return Integer(r);
}

void TReader::SkipSetBody() {
  while (!ReadStr().empty()) {
  }
}

// The tag selects the variant type, so a value tagged vaInt8 comes back as a ShortInt whatever
// integer type it had when it was written. Extended is narrowed to double.
Variant TReader::ReadVariant() {
  TValueType t = NextValue();
  switch (t) {
    case vaNil: ReadValue(); return Variant();
    case vaNull: ReadValue(); return VarNull();
    case vaInt8: return Variant(ShortInt(ReadInteger()));
    case vaInt16: return Variant(SmallInt(ReadInteger()));
    case vaInt32: return Variant(int(ReadInteger()));
    case vaInt64: return Variant((long long)ReadInt64());
    case vaExtended: return Variant(double(ReadFloat()));
    case vaSingle: return Variant(float(ReadSingle()));
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return VarFromDateTime(ReadDate());
    case vaString:
    case vaLString: return Variant(ReadString());
    case vaWString:
    case vaUTF8String: return Variant(ReadWideString());
    case vaFalse:
    case vaTrue: return Variant(ReadValue() == vaTrue);
    case vaList: {
      TReaderNesting n(this);
      ReadValue();
      std::vector<Variant> items;
      while (!EndOfList()) items.push_back(ReadVariant());
      ReadListEnd();
      return VarArrayOf(items);
    }
    default: throw EReadError("Stream read error");
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Must use up exactly the bytes that belong to each tag, as the stream holds no record lengths:
// one byte too many or too few and what follows is misread. Values can contain values, hence the
// nesting guard against running out of stack.
void TReader::SkipValue() {
  TReaderNesting n(this);
  TValueType t = ReadValue();
  auto skipBytes = [this](Int64 count) {
    Byte tmp[256];
    while (count > 0) {
      Integer k = Integer(std::min<Int64>(count, sizeof(tmp)));
      Read(tmp, k);
      count -= k;
    }
  };
  switch (t) {
    case vaNull: break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: skipBytes(1); break;
    case vaInt16: skipBytes(2); break;
    case vaInt32: skipBytes(4); break;
    case vaExtended: skipBytes(Int64(ExtendedValueSize)); break;
    case vaString:
    case vaIdent: ReadStr(); break;
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaBinary:
    case vaLString:
    case vaUTF8String: {
      int32_t l;
      Read(&l, 4);
      skipBytes(CheckedLength(this, l));
      break;
    }
    case vaWString: {
      int32_t l;
      Read(&l, 4);
      if (l < 0 || l > INT32_MAX / 2) InvalidImage();
      skipBytes(CheckedLength(this, l * 2));
      break;
    }
    case vaSet: SkipSetBody(); break;
    case vaCollection:
      while (!EndOfList()) {
        if (IsIntegerValueType(NextValue())) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      break;
    case vaSingle: skipBytes(4); break;
    case vaCurrency:
    case vaDate:
    case vaInt64: skipBytes(8); break;
  }
}

void TReader::ReadCollection(TCollection* Collection) {
  TReaderNesting n(this);
  Collection->BeginUpdate();
  try {
    // Existing items are cleared only when the stream has at least one item; an empty stored
    // collection leaves them in place.
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
      if (IsIntegerValueType(NextValue())) ReadInteger();  // the order value of inherited items
      TCollectionItem* item = Collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

void TReader::ReadSignature() {
  char sig[FilerSignatureSize];
  try {
    Read(sig, Integer(FilerSignatureSize));
  } catch (EReadError&) {
    InvalidImage();
  }
  if (!IsFilerSignature(sig)) InvalidImage();
}

// Both results are zero when there is no prefix, and the byte is put back because the class name
// starts with it. AChildPos has a meaning only with ffChildPos.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = 0;
  AChildPos = 0;
  Byte b;
  Read(&b, 1);
  if (IsFilerFlagsPrefix(b)) {
    Flags = FilerFlagsOf(b);
    if (HasFilerFlag(Flags, ffChildPos)) AChildPos = ReadInteger();
  } else {
    --FBufPos;
  }
}

bool TReader::Error(const String& Message) {
  bool handled = false;
  if (OnError) OnError(this, Message, handled);
  return handled;
}

TComponentClass TReader::FindComponentClass(const String& ClassName) {
  TComponentClass c = nullptr;
  if (OnFindComponentClass) OnFindComponentClass(this, ClassName, c);
  if (!c) c = GetClass(ClassName);
  // Only registered component classes may be made from a stream.
  if (!c || !c->InheritsFrom(TComponent::StaticClass())) throw EClassNotFound("Class %s not found", {ClassName});
  return c;
}

// A handler sees the address found and the error flag and may change both: clearing the flag lets
// its own code pointer through, setting it refuses the method. ReadPropValue treats a null result
// as a bad value.
void* TReader::FindMethod(TComponent* ARoot, const String& AMethodName) {
  void* code = ARoot ? MethodAddress(ARoot, AMethodName) : nullptr;
  bool error = code == nullptr;
  if (OnFindMethod) OnFindMethod(this, AMethodName, code, error);
  return error ? nullptr : code;
}

void TReader::SetName(TComponent* Component, String& Name) {
  if (OnSetName) OnSetName(this, Component, Name);
  Component->SetName(Name);
}

// DefineProperties offers its names in turn, and only the one matching FPropName reads. Clearing
// FPropName tells ReadProperty that the value was taken; a name still there raises the error for
// an unknown property.
void TReader::DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc, bool) {
  if (ReadData && SameText(Name, FPropName)) {
    ReadData(this);
    FPropName.clear();
  }
}

void TReader::DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc, bool) {
  if (!ReadData || !SameText(Name, FPropName)) return;
  if (ReadValue() != vaBinary) {
    --FBufPos;
    SkipValue();
    FCanHandleExcepts = true;
    PropValueError();
  }
  int32_t n;
  Read(&n, 4);
  CheckedLength(this, n);
  TMemoryStream ms;
  ms.SetSize(n);
  Read(ms.Memory(), n);
  ms.SetPosition(0);
  FCanHandleExcepts = true;
  ReadData(&ms);
  FPropName.clear();
}

// Each part of a dotted name but the last must be a class property that holds a persistent:
// "Font.Size" makes Font the instance and leaves Size in FPropName. Published properties are tried
// first, then DefineProperties.
void TReader::ReadProperty(TPersistent* AInstance) {
  String path = ReadStr();
  Int64 valuePos = GetPosition();
  try {
    TPersistent* instance = AInstance;
    FCanHandleExcepts = true;
    size_t i = 0;
    for (;;) {
      size_t dot = path.find('.', i);
      FPropName = path.substr(i, dot == String::npos ? String::npos : dot - i);
      if (dot == String::npos) break;
      PPropInfo p = GetPropInfo(instance, FPropName);
      if (!p) PropertyError(FPropName);
      TObject* obj = nullptr;
      if (p->PropType && p->PropType->Kind == tkClass) obj = GetObjectProp(instance, p);
      auto* next = dynamic_cast<TPersistent*>(obj);
      if (!next) throw EReadError("Invalid property path");
      instance = next;
      i = dot + 1;
    }
    PPropInfo p = GetPropInfo(instance, FPropName);
    if (p) {
      ReadPropValue(instance, p);
    } else {
      // A defined property may leave the stream anywhere: no recovery from its errors.
      FCanHandleExcepts = false;
      instance->DefineProperties(this);
      FCanHandleExcepts = true;
      if (!FPropName.empty()) PropertyError(FPropName);
    }
  } catch (Exception& E) {
    if (!FCanHandleExcepts || !Error(E.Message())) throw;
    // Handled: the bad value is skipped whole (from its start, however much of it was read)
    // and reading goes on with the next property.
    SetPosition(valuePos);
    SkipValue();
  }
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo P) {
  if (!P->HasSetter) {
    // Read-only: only a nested object (collection) can take a value.
    if (!(P->PropType && P->PropType->Kind == tkClass && NextValue() == vaCollection)) {
      throw EReadError("Property %s is read-only", {P->Name});
    }
  }
  FCanHandleExcepts = true;
  switch (P->PropType->Kind) {
    case tkInteger: {
      Int64 v;
      if (NextValue() == vaIdent) {
        String ident = ReadIdent();
        Integer iv;
        TIdentToInt f = FindIdentToInt(P->PropType);
        if (!f || !f(ident, iv)) PropValueError();
        v = iv;
      } else {
        v = ReadInt64();
      }
      const TTypeData& d = P->PropType->Data;
      // For an unsigned type -1 is taken as its bit pattern and becomes 4294967295; other values
      // out of range are an error.
      if (v < d.MinValue || v > d.MaxValue) {
        // A Cardinal may arrive as the Integer of its bits.
        if (!(d.OrdType == otULong && v < 0 && v >= INT32_MIN)) PropValueError();
        v = Int64(uint32_t(v));
      }
      SetOrdProp(Instance, P, v);
      break;
    }
    case tkChar: SetOrdProp(Instance, P, Int64(Byte(ReadChar()))); break;
    case tkWChar: SetOrdProp(Instance, P, Int64(ReadWideChar())); break;
    case tkEnumeration: {
      Integer v = GetEnumValue(P->PropType, ReadIdent());
      if (v < 0) PropValueError();
      SetOrdProp(Instance, P, v);
      break;
    }
    case tkSet: SetOrdProp(Instance, P, Int64(uint32_t(ReadSet(P->PropType)))); break;
    case tkInt64: SetInt64Prop(Instance, P, ReadInt64()); break;
    case tkFloat:
      if (P->PropType->Data.FloatType == ftCurr) {
        Currency c = ReadCurrency();
        SetFloatProp(Instance, P, Extended(c.Raw) / 10000.0L);
      } else {
        SetFloatProp(Instance, P, ReadFloat());
      }
      break;
    case tkString:
    case tkLString: SetStrProp(Instance, P, ReadString()); break;
    case tkWString: SetWideStrProp(Instance, P, ReadWideString()); break;
    case tkVariant: SetVariantProp(Instance, P, ReadVariant()); break;
    case tkMethod: {
      if (NextValue() == vaNil) {
        ReadValue();
        SetMethodProp(Instance, P, TMethod{});
        break;
      }
      String name = ReadIdent();
      void* code = FindMethod(FRoot, name);
      if (!code) PropValueError();
      TMethod m = MethodOf(FRoot, name);
      if (m.Code != code) m = TMethod{code, FRoot};  // an entry OnFindMethod gave
      SetMethodProp(Instance, P, m);
      break;
    }
    case tkClass: {
      TValueType t = NextValue();
      if (t == vaNil) {
        ReadValue();
        SetObjectProp(Instance, P, nullptr);
      } else if (t == vaCollection) {
        ReadValue();
        // The collection already exists in the instance and is filled in place, which is why a
        // property without a setter can still be read.
        auto* coll = dynamic_cast<TCollection*>(GetObjectProp(Instance, P));
        if (!coll) {
          --FBufPos;
          SkipValue();
          PropValueError();
        }
        ReadCollection(coll);
      } else if (t == vaIdent && IsComponentProp(P)) {
        // The target may come later in the stream, so only its name is kept here, and the property
        // is set once the tree is read.
        String name = ReadIdent();
        if (OnReferenceName) OnReferenceName(this, name);
        TComponent* comp = nullptr;
        for (TPersistent* o = Instance; o && !comp; o = o->GetOwner()) comp = dynamic_cast<TComponent*>(o);
        AddFixup(TFixup{comp, Instance, P, FRoot, name});
      } else {
        SkipValue();
        PropValueError();
      }
      break;
    }
    default: throw EReadError("Invalid property type: %s", {P->PropType->Name});
  }
}

void TReader::ReadDataInner(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  TComponent* oldParent = FParent;
  TComponent* oldOwner = FOwner;
  // Children are created under the parent and owner that this instance names, and the root owns
  // them when it names none. Both fields are put back afterwards, also on an error, because the
  // caller goes on with siblings.
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FParent = oldParent;
    FOwner = oldOwner;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
}

void TReader::ReadData(TComponent* Instance) {
  TReaderNesting n(this);
  ReadDataInner(Instance);
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  TReaderNesting n(this);
  TFilerFlags flags;
  Integer childPos;
  ReadPrefix(flags, childPos);
  String className = ReadStr();
  String compName = ReadStr();
  TComponent* result = Component;
  bool created = false;
  if (!result) {
    // An inherited component must already be there and is updated in place. An inline one is
    // reused if found and created otherwise, and the others are created.
    if (HasFilerFlag(flags, ffInherited) || HasFilerFlag(flags, ffInline)) {
      result = FOwner ? FOwner->FindComponent(compName) : nullptr;
      if (!result && HasFilerFlag(flags, ffInherited))
        throw EReadError("Ancestor for '%s' not found", {compName});
    }
    if (!result) {
      TComponentClass cls = FindComponentClass(className);
      if (OnCreateComponent) OnCreateComponent(this, cls, result);
      if (!result) result = static_cast<TComponent*>(cls->Create(FOwner));
      created = true;
      FCreated.push_back(result);
    }
  }
  try {
    // Both flags are set before the name, the parent and any property, so that code run by those
    // calls can tell a load from an ordinary change.
    result->FComponentState.Include(csLoading);
    result->FComponentState.Include(csReading);
    if (FOwner && FOwner->ComponentState().Contains(csDesigning)) result->SetDesigning(true);
    if (created || !HasFilerFlag(flags, ffInherited)) {
      String name = compName;
      SetName(result, name);
    }
    if (FParent && FParent != result) result->SetParentComponent(FParent);
    if (HasFilerFlag(flags, ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
    // Loaded runs parents first, in stream order.
    if (std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) FLoaded.push_back(result);
    result->ReadState(this);
    result->FComponentState.Exclude(csReading);
  } catch (...) {
    if (created) {
      // A component made here and not read whole is freed, and its references with it.
      auto ownedBy = [result](TComponent* c) {
        for (TComponent* o = c; o; o = o->Owner())
          if (o == result) return true;
        return false;
      };
      // What the failed component owns dies with it, so those pointers leave both lists before the
      // delete; otherwise the cleanup in ReadRootComponent would free them a second time.
      std::erase_if(FLoaded, ownedBy);
      std::erase_if(FCreated, ownedBy);
      RemoveFixupReferences(result, "");
      delete result;
    } else {
      result->FComponentState.Exclude(csReading);
    }
    throw;
  }
  return result;
}

void TReader::FixupReferences() {
  auto& f = Fixups();
  std::lock_guard<std::recursive_mutex> g(f.Lock);
  for (size_t i = 0; i < f.List.size();) {
    TFixup fx = f.List[i];
    if (fx.Root == FRoot && TryFixup(fx)) f.List.erase(f.List.begin() + Integer(i));
    else ++i;
  }
}

// The steps run in a fixed order: header, name, content, references and Loaded last, so that
// Loaded sees a whole tree with its references set where the targets exist. An ARoot passed in is
// filled without comparing its class to the stored name; a null one is created from that name.
TComponent* TReader::ReadRootComponent(TComponent* ARoot) {
  ReadSignature();
  TFilerFlags flags;
  Integer childPos;
  ReadPrefix(flags, childPos);
  String className = ReadStr();
  String compName = ReadStr();
  bool created = false;
  if (!ARoot) {
    ARoot = static_cast<TComponent*>(FindComponentClass(className)->Create(nullptr));
    created = true;
  }
  FRoot = ARoot;
  FLookupRoot = ARoot;
  FOwner = ARoot;
  FParent = ARoot;
  FLoaded.clear();
  FCreated.clear();
  try {
    ARoot->FComponentState.Include(csLoading);
    ARoot->FComponentState.Include(csReading);
    if (!ARoot->ComponentState().Contains(csDesigning)) {
      // The root takes the stream's name; a second root of that name gets the first free "Name_n".
      String name = compName;
      // If Form1 already exists, the new root is tried as Form1_1, then Form1_2 and so on. The
      // root being read does not clash with itself.
      if (!name.empty() && FindGlobalComponent(name) && FindGlobalComponent(name) != ARoot) {
        for (Integer i = 1;; ++i) {
          String n = name + "_" + IntToStr(i);
          if (!FindGlobalComponent(n)) {
            name = n;
            break;
          }
        }
      }
      ARoot->SetName(name);
    }
    FLoaded.push_back(ARoot);
    ReadData(ARoot);
    ARoot->FComponentState.Exclude(csReading);
    for (TComponent* c : FLoaded) c->FComponentState.Exclude(csReading);
    // This root's references come first, then those still waiting, because roots read earlier may
    // refer to components of this one.
    FixupReferences();
    GlobalFixupReferences();
  } catch (...) {
    // A failed read leaves nothing it made behind: the root as it was, or no root at all.
    RemoveFixupReferences(ARoot, "");
    // The last made goes first, so an owned component is freed before its owner could free it.
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) delete *it;
    FCreated.clear();
    if (created) delete ARoot;
    else {
      ARoot->FComponentState.Exclude(csReading);
      ARoot->FComponentState.Exclude(csLoading);
    }
    FLoaded.clear();
    throw;
  }
  FCreated.clear();
  // While a global loading list is open, the Loaded calls are left to NotifyGlobalLoading, when
  // the whole group has been read.
  if (GlobalLoaded) {
    for (TComponent* c : FLoaded) GlobalLoaded->push_back(c);
  } else {
    std::vector<TComponent*> list;
    list.swap(FLoaded);
    for (TComponent* c : list) c->Loaded();
  }
  FLoaded.clear();
  return ARoot;
}

// Reads a list of components, each with its own signature, and hands each to Proc as soon as it is
// read. References are set and Loaded is called only after the whole list, so Proc must not rely
// on either. AOwner stands in as the root for resolving names.
void TReader::ReadComponents(TComponent* AOwner, TComponent* AParent, const TReadComponentsProc& Proc) {
  TComponent* oldRoot = FRoot;
  TComponent* oldLookup = FLookupRoot;
  TComponent* oldOwner = FOwner;
  TComponent* oldParent = FParent;
  FRoot = AOwner;
  FLookupRoot = AOwner;
  FOwner = AOwner;
  FParent = AParent;
  FLoaded.clear();
  auto restore = [&] {
    FRoot = oldRoot;
    FLookupRoot = oldLookup;
    FOwner = oldOwner;
    FParent = oldParent;
  };
  try {
    while (!EndOfList()) {
      ReadSignature();
      TComponent* c = ReadComponent(nullptr);
      if (Proc) Proc(c);
    }
    ReadListEnd();
    FixupReferences();
  } catch (...) {
    restore();
    throw;
  }
  std::vector<TComponent*> list;
  list.swap(FLoaded);
  for (TComponent* c : list) c->Loaded();
  restore();
}

// ---- whole components ------------------------------------------------------------------------

void WriteComponentToStream(TStream* Stream, TComponent* Instance) { WriteDescendentToStream(Stream, Instance, nullptr); }

void WriteDescendentToStream(TStream* Stream, TComponent* Instance, TComponent* Ancestor) {
  TWriter w(Stream, 4096);
  w.WriteDescendent(Instance, Ancestor);
  // Flushed by hand because the destructor swallows errors; here a failed write still reaches the
  // caller.
  w.FlushBuffer();
}

// The reader's destructor gives back the bytes read ahead, so the stream ends up right after this
// component.
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance) {
  TReader r(Stream, 4096);
  return r.ReadRootComponent(Instance);
}

void WriteComponentResFile(const String& FileName, TComponent* Instance) {
  // The component is written to memory first, so the file is not touched when streaming fails.
  TMemoryStream ms;
  WriteComponentToStream(&ms, Instance);
  ms.SaveToFile(FileName);
}

TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  return ReadComponentFromStream(&fs, Instance);
}

TComponent* ReadComponentFromText(const String& Text, TComponent* Instance, TComponent* Owner) {
#ifdef VYX_HAVE_TEXT_FORM
  TStringStream src(Text);
  TMemoryStream bin;
  ObjectTextToBinary(&src, &bin);
  bin.SetPosition(0);
  bool created = Instance == nullptr;
  TComponent* root = ReadComponentFromStream(&bin, Instance);
  // Owner takes the root only if it was created here; an Instance passed in keeps the owner it
  // has.
  if (created && Owner) {
    try {
      Owner->InsertComponent(root);
    } catch (...) {
      delete root;  // a name taken under Owner: the new root is not kept
      throw;
    }
  }
  root->DoCreate();
  return root;
#else
  (void)Text;
  (void)Instance;
  (void)Owner;
  throw ENotImplemented("The text form of components is not available");
#endif
}

String WriteComponentToText(TComponent* Instance) {
#ifdef VYX_HAVE_TEXT_FORM
  TMemoryStream bin;
  WriteComponentToStream(&bin, Instance);
  bin.SetPosition(0);
  TStringStream out;
  ObjectBinaryToText(&bin, &out);
  return out.DataString();
#else
  (void)Instance;
  throw ENotImplemented("The text form of components is not available");
#endif
}

// ---- TStrings as a defined property -----------------------------------------------------------

void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData;
  // With an ancestor the lines are written when they differ, which includes an empty list that
  // must clear inherited lines. Without one, only a list that has lines is written.
  if (Filer->Ancestor()) {
    auto* a = dynamic_cast<TStrings*>(Filer->Ancestor());
    hasData = !a || !Equals(a);
  } else {
    hasData = GetCount() > 0;
  }
  Filer->DefineProperty("Strings", TReaderProc::Bind<&TStrings::ReadData>(this),
                        TWriterProc::Bind<&TStrings::WriteData>(this), hasData);
}

// The stored lines replace the current ones. An error in the middle leaves those read so far in
// the list.
void TStrings::ReadData(TReader* Reader) {
  Reader->ReadListBegin();
  BeginUpdate();
  try {
    Clear();
    while (!Reader->EndOfList()) Add(Reader->ReadString());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  for (Integer i = 0; i < GetCount(); ++i) Writer->WriteString(Get(i));
  Writer->WriteListEnd();
}
