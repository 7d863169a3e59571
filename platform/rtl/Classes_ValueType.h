// The value types of the binary component stream ("TPF0"), with the small facts that the writer,
// the reader and the text-form converter all need. The numbers are the stream's bytes: never reorder.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>

#include "System.h"

enum TValueType : Byte {
  vaNull,        // 0  end of a list (properties, components, collection items, set elements)
  vaList,        // 1  values until vaNull
  vaInt8,        // 2  1 byte, signed
  vaInt16,       // 3  2 bytes, little-endian, signed
  vaInt32,       // 4  4 bytes
  vaExtended,    // 5  10-byte 80-bit float
  vaString,      // 6  length byte, then bytes
  vaIdent,       // 7  length byte, then the identifier
  vaFalse,       // 8
  vaTrue,        // 9
  vaBinary,      // 10 4-byte length, then bytes
  vaSet,         // 11 element names as length-prefixed strings, ended by an empty one
  vaLString,     // 12 4-byte length, then bytes
  vaNil,         // 13
  vaCollection,  // 14 items until vaNull; each item: optional order integer, vaList, properties, vaNull
  vaSingle,      // 15 4-byte IEEE float
  vaCurrency,    // 16 8-byte integer scaled by 10 000
  vaDate,        // 17 8-byte double
  vaWString,     // 18 4-byte count of UTF-16 units, then the units
  vaInt64,       // 19 8 bytes
  vaUTF8String,  // 20 4-byte length, then UTF-8 bytes
};

constexpr Byte vaLast = vaUTF8String;
constexpr bool IsValueType(Byte B) { return B <= vaLast; }

// The four bytes that open a component stream.
inline constexpr char FilerSignature[] = "TPF0";
constexpr size_t FilerSignatureSize = 4;
inline bool IsFilerSignature(const void* Buf) { return std::memcmp(Buf, FilerSignature, FilerSignatureSize) == 0; }

// Flags ahead of a component's class name: a byte $F0 | flags, and with ffChildPos an integer after it.
enum TFilerFlag : Byte { ffInherited, ffChildPos, ffInline };
using TFilerFlags = Byte;  // bit n set for TFilerFlag n
constexpr TFilerFlags FilerFlagBit(TFilerFlag F) { return TFilerFlags(1u << F); }
constexpr bool HasFilerFlag(TFilerFlags Flags, TFilerFlag F) { return (Flags & FilerFlagBit(F)) != 0; }
constexpr Byte FilerFlagsPrefix = 0xF0;
constexpr bool IsFilerFlagsPrefix(Byte B) { return (B & 0xF0) == FilerFlagsPrefix; }
constexpr TFilerFlags FilerFlagsOf(Byte Prefix) { return TFilerFlags(Prefix & 0x0F); }

// The smallest integer type that holds V, as the writer picks it.
constexpr TValueType IntegerValueType(Int64 V) {
  if (V >= -128 && V <= 127) return vaInt8;
  if (V >= -32768 && V <= 32767) return vaInt16;
  if (V >= INT32_MIN && V <= INT32_MAX) return vaInt32;
  return vaInt64;
}
// Size in bytes of the payload that follows an integer value type; 0 for any other type.
constexpr int IntegerValueSize(TValueType T) {
  switch (T) {
    case vaInt8: return 1;
    case vaInt16: return 2;
    case vaInt32: return 4;
    case vaInt64: return 8;
    default: return 0;
  }
}
constexpr bool IsIntegerValueType(TValueType T) { return IntegerValueSize(T) != 0; }

// Strings up to this many bytes are vaString, longer ones vaLString.
constexpr size_t MaxShortStringValue = 255;
constexpr TValueType StringValueType(size_t ByteLength) {
  return ByteLength <= MaxShortStringValue ? vaString : vaLString;
}

// Size of the 80-bit float that vaExtended carries.
constexpr size_t ExtendedValueSize = 10;

// The 10 little-endian bytes of the 80-bit float vaExtended carries (64-bit mantissa with its
// explicit integer bit, 15-bit exponent biased by 16383, sign).
inline void ExtendedToBytes(Extended V, Byte Out[ExtendedValueSize]) {
#if LDBL_MANT_DIG == 64
  std::memcpy(Out, &V, ExtendedValueSize);
#else
  uint64_t mant = 0;
  unsigned se = std::signbit(V) ? 0x8000u : 0u;
  if (std::isnan(V)) {
    se |= 0x7FFF; mant = 0xC000000000000000ull;
  } else if (std::isinf(V)) {
    se |= 0x7FFF; mant = 0x8000000000000000ull;
  } else if (V != 0) {
    int e = 0;
    long double m = std::frexp(std::fabs(V), &e);  // m in [0.5, 1)
    mant = uint64_t(std::ldexp(m, 64));
    se |= unsigned(e - 1 + 16383) & 0x7FFF;
  }
  for (int i = 0; i < 8; ++i) Out[i] = Byte(mant >> (8 * i));
  Out[8] = Byte(se);
  Out[9] = Byte(se >> 8);
#endif
}
inline Extended BytesToExtended(const Byte In[ExtendedValueSize]) {
#if LDBL_MANT_DIG == 64
  Extended V = 0;
  std::memcpy(&V, In, ExtendedValueSize);
  return V;
#else
  uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= uint64_t(In[i]) << (8 * i);
  unsigned se = unsigned(In[8]) | (unsigned(In[9]) << 8);
  int e = int(se & 0x7FFF);
  long double v;
  if (e == 0x7FFF) v = (mant << 1) ? NAN : INFINITY;
  else v = std::ldexp((long double)mant, e - 16383 - 63);
  return (se & 0x8000) ? -v : v;
#endif
}

// The value type's Delphi name ("vaInt8"), or "" for a byte that is none; for error messages.
constexpr const char* ValueTypeName(Byte B) {
  constexpr const char* Names[] = {"vaNull",   "vaList",  "vaInt8",     "vaInt16",    "vaInt32",   "vaExtended",
                                   "vaString", "vaIdent", "vaFalse",    "vaTrue",     "vaBinary",  "vaSet",
                                   "vaLString", "vaNil",  "vaCollection", "vaSingle", "vaCurrency", "vaDate",
                                   "vaWString", "vaInt64", "vaUTF8String"};
  return B <= vaLast ? Names[B] : "";
}
