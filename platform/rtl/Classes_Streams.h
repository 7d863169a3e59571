// Streams: TStream, THandleStream, TFileStream, TCustomMemoryStream, TMemoryStream, TBytesStream,
// TStringStream. Positions and sizes are 64-bit.
#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "SysUtils.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// The older Word origins of Seek(Offset, Origin).
inline constexpr Word soFromBeginning = 0;
inline constexpr Word soFromCurrent = 1;
inline constexpr Word soFromEnd = 2;

// TFileStream's create mode; or it with a share mode. The fmOpen* and fmShare* values are in SysUtils.
inline constexpr Word fmCreate = 0xFF00;

using TBytes = std::vector<Byte>;

class TStream : public TObject {
  VYX_CLASS(TStream, TObject)
  // The number of bytes transferred: less than Count at the end of the data. A read at the end
  // returns 0 and leaves the position where it was.
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  // The new position. Streams that override this add `using TStream::Seek;` for the Word form.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  Int64 Seek(Int64 Offset, Word Origin);  // soFromBeginning, soFromCurrent, soFromEnd

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" on a short transfer.
  void ReadBuffer(void* Buffer, Int64 Count);
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source's position; Count 0 (or less) copies the whole of Source from its
  // start. Returns the number copied; a short source raises EReadError.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  virtual Int64 GetPosition();
  virtual void SetPosition(Int64 Pos);
  // By default by seeking to the end and back.
  virtual Int64 GetSize();
  // Does nothing by default; streams with a settable size override it.
  virtual void SetSize(Int64 NewSize);
  Int64 Position() { return GetPosition(); }
  Int64 Size() { return GetSize(); }

  // Plain values in their in-memory (little-endian) form.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  Int64 ReadData(T& Value) { return Read(&Value, sizeof(T)); }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  Int64 WriteData(const T& Value) { return Write(&Value, sizeof(T)); }
  // As ReadData/WriteData, raising on a short transfer.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void ReadBufferData(T& Value) { ReadBuffer(&Value, sizeof(T)); }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void WriteBufferData(const T& Value) { WriteBuffer(&Value, sizeof(T)); }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  T ReadValue() {
    T Value{};
    ReadBuffer(&Value, sizeof(T));
    return Value;
  }
  // Bytes as they stand; WriteString(S) writes S's bytes without a length or terminator.
  void WriteString(const String& S) { WriteBuffer(S.data(), Int64(S.size())); }
  void WriteBytes(const TBytes& B) { WriteBuffer(B.data(), Int64(B.size())); }

 protected:
  TStream() = default;
};

// A stream on a file descriptor it does not own.
class THandleStream : public TStream {
  VYX_CLASS(THandleStream, TStream)
  explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}
  using TStream::Seek;
  Int64 Read(void* Buffer, Int64 Count) override;    // 0 on an error
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;  // -1 on an error
  // Truncates or extends the file; raises EOSError when the system refuses.
  void SetSize(Int64 NewSize) override;
  THandle GetHandle() const { return FHandle; }
  THandle Handle() const { return FHandle; }

 protected:
  THandle FHandle;
};

// A stream on a named file, which it opens and closes.
//
// Mode is fmCreate (create or truncate, read and write) or fmOpenRead/fmOpenWrite/fmOpenReadWrite,
// or'ed with a share mode. Share modes are advisory locks (flock) that other TFileStreams and
// FileOpen respect: fmShareExclusive, and fmShareDenyRead/fmShareDenyWrite with write access, lock
// exclusively; a deny mode with read access only takes a shared lock; fmShareCompat and
// fmShareDenyNone take none. fmCreate takes the lock before it truncates, so a locked file is left
// whole. Failures raise EFCreateError "Cannot create file \"%s\". %s" or EFOpenError
// "Cannot open file \"%s\". %s" with the full name and the system's reason.
class TFileStream : public THandleStream {
  VYX_CLASS(TFileStream, THandleStream)
  TFileStream(const String& AFileName, Word Mode);
  TFileStream(const String& AFileName, Word Mode, Cardinal Rights);  // Rights: the creation mode, 0666 style
  ~TFileStream() override;
  const String& GetFileName() const { return FFileName; }
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
};

// A stream over a block of memory. As it stands it reads memory it does not own (SetPointer):
// Write returns 0. TMemoryStream and TBytesStream add writing on memory of their own.
// Seeking past the end is allowed; reads there return 0. The position never goes below 0.
class TCustomMemoryStream : public TStream {
  VYX_CLASS(TCustomMemoryStream, TStream)
  TCustomMemoryStream() = default;
  // A read-only view of Size bytes at Ptr, which must outlive the stream.
  TCustomMemoryStream(const void* Ptr, Int64 Size) { SetPointer(const_cast<void*>(Ptr), Size); }
  using TStream::Seek;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 GetSize() override { return FSize; }
  Int64 GetPosition() override { return FPosition; }
  void SaveToStream(TStream* Stream);
  // Written to a temporary file that replaces FileName when complete.
  void SaveToFile(const String& FileName);
  Pointer GetMemory() const { return FMemory; }
  Pointer Memory() const { return FMemory; }
  // Points the stream at Ptr/Size; the position is kept.
  void SetPointer(Pointer Ptr, Int64 Size);

 protected:
  Pointer FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

// A stream in memory of its own, grown as it is written.
class TMemoryStream : public TCustomMemoryStream {
  VYX_CLASS(TMemoryStream, TCustomMemoryStream)
  TMemoryStream() = default;
  ~TMemoryStream() override;
  using TStream::Seek;
  Int64 Write(const void* Buffer, Int64 Count) override;
  // New bytes are zero; the position moves to the end when it was past the new size.
  void SetSize(Int64 NewSize) override;
  void Clear();
  // Replaces the contents with the whole of Stream (read from its start).
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  Int64 GetCapacity() const { return FCapacity; }
  Int64 Capacity() const { return FCapacity; }
  void SetCapacity(Int64 NewCapacity);

 protected:
  // Returns memory of NewCapacity bytes holding the old contents (nullptr for 0) and may round
  // NewCapacity up; raises EOutOfMemory when it cannot.
  virtual Pointer Realloc(Int64& NewCapacity);
  Int64 FCapacity = 0;
};

// A memory stream whose memory is a TBytes.
class TBytesStream : public TMemoryStream {
  VYX_CLASS(TBytesStream, TMemoryStream)
  TBytesStream() = default;
  explicit TBytesStream(const TBytes& ABytes);
  ~TBytesStream() override;
  // The bytes; the vector may be longer than Size.
  const TBytes& GetBytes() const { return FBytes; }
  const TBytes& Bytes() const { return FBytes; }

 protected:
  Pointer Realloc(Int64& NewCapacity) override;

 private:
  TBytes FBytes;
};

// A stream on a String of its own (code-page bytes, no conversion).
class TStringStream : public TStream {
  VYX_CLASS(TStringStream, TStream)
  TStringStream() = default;
  explicit TStringStream(const String& AString) : FDataString(AString) {}
  using TStream::Seek;
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 GetSize() override { return Int64(FDataString.size()); }
  Int64 GetPosition() override { return FPosition; }
  // Truncates or extends (with #0) the string.
  void SetSize(Int64 NewSize) override;
  // Up to Count bytes from the position (fewer at the end).
  String ReadString(Int64 Count);
  // Writes S at the position, overwriting and extending.
  void WriteString(const String& S) { Write(S.data(), Int64(S.size())); }
  const String& GetDataString() const { return FDataString; }
  const String& DataString() const { return FDataString; }

 private:
  String FDataString;
  Int64 FPosition = 0;
};

// Writes a file through Writer into a temporary file beside it, flushes it to disk and renames it
// over FileName, so a failure or a crash leaves the old file whole. An existing file keeps its
// permissions, and a symbolic link is followed. Raises EFCreateError when the file cannot be made;
// whatever Writer raises passes through after the temporary file is removed.
void VyxWriteFileAtomically(const String& FileName, const std::function<void(TStream* Stream)>& Writer);
