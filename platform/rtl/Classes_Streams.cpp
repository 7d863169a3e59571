/*
 * Implements byte streams over file descriptors, plain memory, a byte vector and a string, plus a
 * writer that replaces a file in one step. The base class builds its checked transfers, copying
 * and size query on the virtual Read, Write and Seek, so a subclass supplies those and the rest
 * follows. Memory streams share a pointer, size and position, and obtain room through a virtual
 * Realloc, which lets the vector-backed stream reuse the writing code. Saving memory to a file
 * goes through the replacing writer, which hands its callback a stream on a temporary file.
 */
#include "Classes_Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

VYX_IMPLEMENT_CLASS(TStream)
VYX_IMPLEMENT_CLASS(THandleStream)
VYX_IMPLEMENT_CLASS(TFileStream)
VYX_IMPLEMENT_CLASS(TCustomMemoryStream)
VYX_IMPLEMENT_CLASS(TMemoryStream)
VYX_IMPLEMENT_CLASS(TBytesStream)
VYX_IMPLEMENT_CLASS(TStringStream)

static const char* const SReadError = "Stream read error";
static const char* const SWriteError = "Stream write error";

namespace {
// The system's reason, worded as Windows words the ones a user meets most.
String StreamErrorText(int Err) {
  switch (Err) {
    case ENOENT: return "The system cannot find the file specified";
    case EACCES:
    case EPERM: return "Access is denied";
    case EWOULDBLOCK: return "The process cannot access the file because it is being used by another process";
    case EISDIR: return "Access is denied";
    default: break;
  }
  char buf[256];
  // The GNU strerror_r returns the message pointer, which need not be buf, so the result is used
  // rather than the buffer.
  const char* msg = strerror_r(Err, buf, sizeof buf);
  return Utf8ToAnsi(msg ? msg : "Unknown error");
}

// Reads and writes of at most this many bytes a call, as the handle functions take 32-bit counts.
constexpr Int64 kChunk = 1 << 30;
}  // namespace

// ---- TStream ----

Int64 TStream::Seek(Int64 Offset, Word Origin) {
  // The TSeekOrigin argument selects the virtual overload, so this does not call itself. An
  // unknown origin counts from the beginning.
  switch (Origin) {
    case soFromCurrent: return Seek(Offset, soCurrent);
    case soFromEnd: return Seek(Offset, soEnd);
    default: return Seek(Offset, soBeginning);
  }
}

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  // A zero Count returns before Read is called. On a short read the bytes already transferred stay
  // in Buffer and the position stays advanced when the exception leaves.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  const Int64 result = Count;
  // Copies in pieces of at most 0xF000 (61440) bytes: a Count of 100000 goes as 61440 and then
  // 38560. Pieces written before a failure stay in the destination.
  const Int64 bufSize = std::min<Int64>(Count, 0xF000);
  std::vector<char> buf(size_t(std::max<Int64>(bufSize, 1)));
  while (Count > 0) {
    const Int64 n = std::min(Count, bufSize);
    Source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    Count -= n;
  }
  return result;
}

Int64 TStream::GetPosition() { return Seek(0, soCurrent); }

void TStream::SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }

Int64 TStream::GetSize() {
  // Measuring moves the position, so it is saved first and restored afterwards.
  const Int64 pos = Seek(0, soCurrent);
  const Int64 result = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return result;
}

void TStream::SetSize(Int64) {}

// ---- THandleStream ----

Int64 THandleStream::Read(void* Buffer, Int64 Count) {
  Int64 done = 0;
  // FileRead may deliver less than asked, as on a pipe, so the loop goes on until Count is met or
  // a call gives nothing. An error after some bytes shows only as a short count.
  while (done < Count) {
    const Integer n = FileRead(FHandle, static_cast<char*>(Buffer) + done, LongWord(std::min(Count - done, kChunk)));
    if (n <= 0) break;
    done += n;
  }
  return done;
}

Int64 THandleStream::Write(const void* Buffer, Int64 Count) {
  Int64 done = 0;
  while (done < Count) {
    const Integer n =
        FileWrite(FHandle, static_cast<const char*>(Buffer) + done, LongWord(std::min(Count - done, kChunk)));
    if (n <= 0) break;
    done += n;
  }
  return done;
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  return FileSeek(FHandle, Offset, Origin == soCurrent ? fsFromCurrent : Origin == soEnd ? fsFromEnd : fsFromBeginning);
}

void THandleStream::SetSize(Int64 NewSize) {
  const Int64 pos = Seek(0, soCurrent);
  if (!FileTruncate(FHandle, NewSize)) RaiseLastOSError();
  // Truncating does not move the file offset. One left past the new end would make the next write
  // leave a gap, so it is pulled back to the end.
  if (pos > NewSize) Seek(0, soEnd);
}

// ---- TFileStream ----

TFileStream::TFileStream(const String& AFileName, Word Mode) : TFileStream(AFileName, Mode, 0666) {}

// When this constructor throws, the destructor does not run, so each failing branch must close its
// descriptor itself.
TFileStream::TFileStream(const String& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(feInvalidHandle), FFileName(AFileName) {
  if ((Mode & fmCreate) == fmCreate) {
    int fd = -1;
    if (!AFileName.empty())
      fd = ::open(FileNameToOS(AFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode_t(Rights ? Rights : 0666));
    else
      errno = ENOENT;
    int err = fd < 0 ? errno : 0;
    // Locked before truncating, so a file another stream holds is left whole.
    const Word share = Mode & 0xF0;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, which StreamErrorText words as the
    // file being in use. The share bits lie outside fmCreate's 0xFF00, so both fit in Mode.
    if (fd >= 0 && share != fmShareCompat && share != fmShareDenyNone && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
      err = errno;
    if (fd >= 0 && !err && ::ftruncate(fd, 0) != 0) err = errno;
    if (err) {
      if (fd >= 0) ::close(fd);
      throw EFCreateError("Cannot create file \"%s\". %s", {ExpandFileName(AFileName), StreamErrorText(err)});
    }
    FHandle = THandle(fd);
  } else {
    FHandle = FileOpen(AFileName, Mode);
    if (FHandle == feInvalidHandle) {
      // Copied at once, because ExpandFileName and the message building may change errno.
      const int err = errno;
      throw EFOpenError("Cannot open file \"%s\". %s", {ExpandFileName(AFileName), StreamErrorText(err)});
    }
    // The system lets a directory be opened for reading, so it has to be turned away here.
    struct stat st;
    if (::fstat(int(FHandle), &st) == 0 && S_ISDIR(st.st_mode)) {
      FileClose(FHandle);
      FHandle = feInvalidHandle;
      throw EFOpenError("Cannot open file \"%s\". %s", {ExpandFileName(AFileName), StreamErrorText(EISDIR)});
    }
  }
}

TFileStream::~TFileStream() { FileClose(FHandle); }

// ---- TCustomMemoryStream ----

void TCustomMemoryStream::SetPointer(Pointer Ptr, Int64 Size) {
  // The old pointer is dropped without being freed. The kept position may now lie past the new
  // size, which Read treats as the end.
  FMemory = Ptr;
  FSize = std::max<Int64>(Size, 0);
}

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FPosition >= FSize) return 0;
  const Int64 n = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, size_t(n));
  FPosition += n;
  return n;
}

// Returning 0 makes WriteBuffer raise EWriteError for any nonzero count.
Int64 TCustomMemoryStream::Write(const void*, Int64) { return 0; }

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = Origin == soCurrent ? FPosition : Origin == soEnd ? FSize : 0;
  // Saturates instead of overflowing, and never goes below the start.
  Int64 pos;
  // With a size of 100, Seek(-150, soEnd) gives -50 and is raised to 0, while Seek(50, soEnd)
  // gives 150 and stands.
  if (__builtin_add_overflow(base, Offset, &pos)) pos = Offset < 0 ? 0 : INT64_MAX;
  FPosition = std::max<Int64>(pos, 0);
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  // Writes the whole block whatever the position is, and leaves the position alone.
  if (FSize != 0) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  VyxWriteFileAtomically(FileName, [&](TStream* Stream) { SaveToStream(Stream); });
}

// ---- TMemoryStream ----

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

Pointer TMemoryStream::Realloc(Int64& NewCapacity) {
  // Rounded up to 8 KB, as the VCL does, so small writes do not reallocate each time.
  constexpr Int64 kDelta = 0x2000;
  // 10000 becomes 16384, while 8192 stays. A request equal to the current size is not rounded, so
  // SetCapacity(Size()) trims the block exactly. The caller sees the rounded value through the
  // reference.
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + (kDelta - 1)) & ~(kDelta - 1);
  if (NewCapacity == FCapacity) return FMemory;
  if (NewCapacity == 0) {
    std::free(FMemory);
    return nullptr;
  }
  if (uint64_t(NewCapacity) > SIZE_MAX) throw EOutOfMemory("Out of memory while expanding memory stream");
  // If this fails, the old block remains valid, and SetCapacity has not yet changed any member, so
  // the stream keeps its contents.
  void* p = std::realloc(FMemory, size_t(NewCapacity));
  if (!p) throw EOutOfMemory("Out of memory while expanding memory stream");
  return p;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  NewCapacity = std::max<Int64>(NewCapacity, 0);
  // Realloc compares against the old FCapacity and FSize, so both must stay unchanged until it
  // returns.
  FMemory = Realloc(NewCapacity);
  FCapacity = NewCapacity;
  if (FSize > FCapacity) FSize = FCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  NewSize = std::max<Int64>(NewSize, 0);
  const Int64 oldPos = FPosition, oldSize = FSize;
  if (NewSize > FCapacity) SetCapacity(NewSize);
  FSize = NewSize;
  // Needed even without growth in capacity: shrinking keeps the block, so bytes from an earlier,
  // larger size may still lie here.
  if (NewSize > oldSize) std::memset(static_cast<char*>(FMemory) + oldSize, 0, size_t(NewSize - oldSize));
  if (oldPos > NewSize) Seek(0, soEnd);
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  Int64 end;
  // An end beyond the Int64 range writes nothing, and WriteBuffer turns that 0 into an exception.
  if (__builtin_add_overflow(FPosition, Count, &end)) return 0;
  if (end > FSize) {
    if (end > FCapacity) {
      // Grows by at least a quarter, so appending stays linear on large streams.
      SetCapacity(std::max(end, FCapacity + FCapacity / 4));
    }
    // A gap left by seeking past the end reads as zeros.
    if (FPosition > FSize) std::memset(static_cast<char*>(FMemory) + FSize, 0, size_t(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, size_t(Count));
  FPosition = end;
  return Count;
}

void TMemoryStream::Clear() {
  // Releases the block as well, unlike SetSize(0), which keeps the capacity.
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // Loading from itself would resize the data being read; the contents are already in place.
  if (Stream == this) return;
  Stream->SetPosition(0);
  const Int64 count = Stream->GetSize();
  SetSize(count);
  // Reads straight into the block, so the position does not advance. It keeps its old value unless
  // SetSize had to pull it back to the new end.
  if (count != 0) Stream->ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// ---- TBytesStream ----

TBytesStream::TBytesStream(const TBytes& ABytes) : FBytes(ABytes) {
  FMemory = FBytes.empty() ? nullptr : FBytes.data();
  FSize = FCapacity = Int64(FBytes.size());
}

// This body runs before ~TMemoryStream, whose std::free then gets a null pointer; FBytes releases
// its own storage.
TBytesStream::~TBytesStream() {
  // The memory belongs to FBytes, not to TMemoryStream's allocator.
  FMemory = nullptr;
  FCapacity = 0;
}

Pointer TBytesStream::Realloc(Int64& NewCapacity) {
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + 0x1FFF) & ~Int64(0x1FFF);
  if (uint64_t(NewCapacity) > SIZE_MAX / 2) throw EOutOfMemory("Out of memory while expanding memory stream");
  // The vector's length is the capacity, not the stream size: 10 bytes written to an empty stream
  // leave 8192 elements. Resizing may move them, so the returned pointer must replace FMemory.
  FBytes.resize(size_t(NewCapacity));
  return FBytes.empty() ? nullptr : FBytes.data();
}

// ---- TStringStream ----

Int64 TStringStream::Read(void* Buffer, Int64 Count) {
  const Int64 size = Int64(FDataString.size());
  if (Count <= 0 || FPosition >= size) return 0;
  const Int64 n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FDataString.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

Int64 TStringStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  const size_t end = size_t(FPosition + Count);
  // The position never exceeds the length, so no gap arises. Writing 4 bytes at position 3 of a
  // 5-byte string extends it to 7 and overwrites from 3.
  if (end > FDataString.size()) FDataString.resize(end, '\0');
  std::memcpy(FDataString.data() + FPosition, Buffer, size_t(Count));
  FPosition = Int64(end);
  return Count;
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const Int64 base = Origin == soCurrent ? FPosition : Origin == soEnd ? Int64(FDataString.size()) : 0;
  Int64 pos;
  if (__builtin_add_overflow(base, Offset, &pos)) pos = Offset < 0 ? 0 : INT64_MAX;
  // The position stays inside the string, as the VCL's.
  FPosition = std::clamp<Int64>(pos, 0, Int64(FDataString.size()));
  return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
  FDataString.resize(size_t(std::max<Int64>(NewSize, 0)), '\0');
  // Keeps the position within the string; ReadString relies on this, as substr throws when its
  // start is past the end.
  if (FPosition > Int64(FDataString.size())) FPosition = Int64(FDataString.size());
}

String TStringStream::ReadString(Int64 Count) {
  // The upper bound is held at 0 or more because std::clamp needs ordered bounds; a negative Count
  // thus yields an empty string.
  const Int64 n = std::clamp<Int64>(Int64(FDataString.size()) - FPosition, 0, std::max<Int64>(Count, 0));
  String r = FDataString.substr(size_t(FPosition), size_t(n));
  FPosition += n;
  return r;
}

// ---- Safe file replacement ----

namespace {
// The mode a newly created file gets: 0666 less the process's umask, read without changing it.
mode_t NewFileMode() {
  // Used when the status file cannot be read or has no Umask line; it gives mode 0644.
  mode_t mask = 022;
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // The value is octal text after the six-character label: 0022 turns 0666 into 0644.
      mask = mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}
}  // namespace

void VyxWriteFileAtomically(const String& FileName, const std::function<void(TStream* Stream)>& Writer) {
  std::string target = FileNameToOS(FileName);
  // A link is replaced through its target, so the link itself stays.
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    // realpath fails for a file that does not exist yet, and the given name is then kept.
    target = real;
    std::free(real);
  }
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    throw EFCreateError("Cannot create file \"%s\". %s", {ExpandFileName(FileName), StreamErrorText(EISDIR)});
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary file sits in the target's directory because rename cannot cross file systems.
  // For "/a/b.txt" the template is "/a/.b.txt.XXXXXX".
  std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
  // Fills in the X's within tmp itself, so tmp names the real file from here on.
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw EFCreateError("Cannot create file \"%s\". %s", {ExpandFileName(FileName), StreamErrorText(err)});
  }
  bool closed = false;
  try {
    {
      // THandleStream does not own the descriptor, so fd is still open after this block for the
      // mode change and the flush.
      THandleStream stream{THandle(fd)};
      Writer(&stream);
    }
    // mkostemp creates the file for its owner only, so the final mode is set here. The flush must
    // precede the rename, or a crash could leave the new name on incomplete data.
    if (::fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode()) != 0 || ::fsync(fd) != 0)
      throw EWriteError(SWriteError);
    // Set before closing, since Linux releases the descriptor even when close reports an error,
    // and a second close could hit a reused number.
    closed = true;
    if (::close(fd) != 0) throw EWriteError(SWriteError);
  } catch (...) {
    if (!closed) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw EFCreateError("Cannot create file \"%s\". %s", {ExpandFileName(FileName), StreamErrorText(err)});
  }
  // Flushing the directory makes the rename itself durable. Failure here is ignored, as the new
  // file is already in place.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}
