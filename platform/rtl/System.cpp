/*
 * Implements the parts of the class metadata that work from a TClassInfo: ancestry tests, creation
 * through the factory, and a name table for the whole process guarded by one mutex. Classes are
 * told apart by the address of their TClassInfo, while the table is searched by name without
 * regard to case. A failed creation, cast or FindClass ends in an exception, whereas GetClass
 * reports a miss as nullptr.
 */
#include "System.h"

#include <cmath>
#include <map>
#include <mutex>

#include "SysUtils.h"

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, &vyx_detail::Factory<TObject>, nullptr};
  return &info;
}

bool TClassInfo::InheritsFrom(TClass Ancestor) const {
  for (TClass c = this; c; c = c->ClassParent())
    if (c == Ancestor) return true;
  return false;
}

TObject* TClassInfo::Create(TObject* Arg) const {
  TObject* obj = Factory ? Factory(Arg) : nullptr;
  if (!obj) throw EAbstractError(String("Cannot create an instance of ") + Name);
  return obj;
}

// In the default rounding mode 0.03125 scales to 312.5 and is stored as 312.
Currency::Currency(double v) : Raw(Int64(std::nearbyint(v * 10000.0))) {}

namespace {
// Folds ASCII letters only; other bytes compare by unsigned value, and a prefix sorts before the
// longer name.
struct CaseLess {
  bool operator()(const String& a, const String& b) const {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};
struct ClassRegistry {
  std::mutex Lock;
  std::map<String, TClass, CaseLess> Classes;
};
ClassRegistry& Registry() {
  static ClassRegistry r;
  return r;
}
}  // namespace

void RegisterClass(TClass AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto [it, added] = r.Classes.emplace(AClass->Name, AClass);
  // Registering the same class twice is accepted; only a different class under an equal name
  // raises.
  if (!added && it->second != AClass) throw EFilerError("A class named " + String(AClass->Name) + " already exists");
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

void UnRegisterClass(TClass AClass) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(AClass->Name);
  // The address check keeps another class registered under the same name in place.
  if (it != r.Classes.end() && it->second == AClass) r.Classes.erase(it);
}

TClass GetClass(const String& ClassName) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(ClassName);
  return it == r.Classes.end() ? nullptr : it->second;
}

TClass FindClass(const String& ClassName) {
  TClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + ClassName + " not found");
  return c;
}

void VyxRaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }
