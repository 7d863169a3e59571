/*
 * Runs the stream classes through reads, writes, seeks, resizes and failures, over memory,
 * strings, byte arrays and real files, then checks the atomic file replacement. Tests that touch
 * the disk declare a TempDir first, so it is destroyed last, after the streams in it have closed.
 * FileBytes and WriteFileBytes use the standard library instead of the streams, which keeps
 * expected contents independent of the code being tested. ErrorOf folds a raised exception into
 * one string, so class and message are compared together.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "Classes.h"

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X characters in the buffer it is given, so the template must be a
    // modifiable string and not a literal.
    std::string tmpl = testing::TempDir() + "vyxst.XXXXXX";
    Path = mkdtemp(tmpl.data());
    // Tests append bare file names to Path, so the slash has to be part of it.
    Path += "/";
  }
  ~TempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
  String Path;
};

// Binary mode keeps CR, LF and NUL bytes as they are. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string FileBytes(const String& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces earlier contents. The stream closes on return, so the bytes are in the file before the
// caller opens it again.
void WriteFileBytes(const String& Name, const std::string& Bytes) {
  std::ofstream f(Name, std::ios::binary);
  f << Bytes;
}

// Catching by reference keeps the raised object whole, so ClassName can report the derived class.
// Exceptions outside the Exception family pass through and fail the test.
String ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.ClassName() + ": " + E.Message();
  }
  return "no exception";
}

// Each kind of stream, holding "hello".
struct StreamKind {
  const char* Id;
  // Gives the caller a new stream standing at position 0. Only the file kind uses Dir.
  std::function<std::unique_ptr<TStream>(const String& Dir)> Make;
};

// The array has six bytes with its terminator, so the kinds built from a pointer range are told to
// take 5.
const char kHello[] = "hello";

const StreamKind kKinds[] = {
    {"memory",
     [](const String&) {
       auto m = std::make_unique<TMemoryStream>();
       m->WriteString(kHello);
       // Writing left the position at 5, and the shared test expects to read from the start.
       m->SetPosition(0);
       return std::unique_ptr<TStream>(std::move(m));
     }},
    {"borrowed memory", [](const String&) { return std::unique_ptr<TStream>(new TCustomMemoryStream(kHello, 5)); }},
    {"string", [](const String&) { return std::unique_ptr<TStream>(new TStringStream(kHello)); }},
    {"bytes", [](const String&) { return std::unique_ptr<TStream>(new TBytesStream(TBytes(kHello, kHello + 5))); }},
    {"file",
     [](const String& Dir) {
       WriteFileBytes(Dir + "hello.bin", kHello);
       return std::unique_ptr<TStream>(new TFileStream(Dir + "hello.bin", fmOpenRead));
     }},
};

TEST(Stream, ShortReadsReturnWhatThereIsAndReadBufferRaises) {
  TempDir dir;
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.Id);
    auto s = k.Make(dir.Path);
    EXPECT_EQ(s->Size(), 5);
    // Zeroed so that the two short reads, 3 bytes and then 2, leave a terminated string for
    // EXPECT_STREQ.
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, 3), 3);
    EXPECT_EQ(s->Read(buf + 3, 10), 2);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(s->Read(buf, 1), 0);  // at the end: nothing, and no move
    EXPECT_EQ(s->Position(), 5);
    s->SetPosition(2);
    // From position 2 only three bytes remain, so a request for four must raise where Read would
    // have returned 3. The position is set again afterwards, so nothing depends on where the
    // failed read stopped.
    EXPECT_EQ(ErrorOf([&] { s->ReadBuffer(buf, 4); }), "EReadError: Stream read error");
    s->SetPosition(1);
    s->ReadBuffer(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "ello");
    s->ReadBuffer(buf, 0);  // nothing asked, nothing raised
    // Offsets from the end are negative to go back: 5 - 2 = 3, and one more from there is 4.
    EXPECT_EQ(s->Seek(-2, soEnd), 3);
    EXPECT_EQ(s->Seek(1, soCurrent), 4);
    EXPECT_EQ(s->Seek(Int64(0), soFromBeginning), 0);
  }
}

TEST(Stream, ReadValueAndWriteData) {
  TMemoryStream m;
  // The argument's type sets the number of bytes written, hence the casts: 4 for Integer and 2 for
  // Word make the 6 checked below, with no padding between them.
  m.WriteData(Integer(0x01020304));
  m.WriteBufferData(Word(0xBEEF));
  EXPECT_EQ(m.Size(), 6);
  EXPECT_EQ(static_cast<Byte*>(m.Memory())[0], 0x04);  // little-endian
  m.SetPosition(0);
  EXPECT_EQ(m.ReadValue<Integer>(), 0x01020304);
  EXPECT_EQ(m.ReadValue<Word>(), 0xBEEF);
  // All six bytes are used up, so even a single byte raises instead of returning a partial value.
  EXPECT_THROW(m.ReadValue<Byte>(), EReadError);
}

TEST(CustomMemoryStream, BorrowedMemoryIsReadOnly) {
  char data[] = "abc";
  TCustomMemoryStream s(data, 3);
  // Write reports a refusal through its count alone; WriteBuffer turns the same short count into
  // an exception.
  EXPECT_EQ(s.Write("x", 1), 0);
  EXPECT_EQ(ErrorOf([&] { s.WriteBuffer("x", 1); }), "EWriteError: Stream write error");
  EXPECT_STREQ(data, "abc");
  // The stream works on the caller's own array, not on a copy, so that array must outlive it.
  EXPECT_EQ(s.Memory(), data);
}

TEST(MemoryStream, SeekPastTheEndThenWriteLeavesZeros) {
  TMemoryStream m;
  m.WriteString("ab");
  EXPECT_EQ(m.Seek(5, soBeginning), 5);
  EXPECT_EQ(m.Size(), 2);  // seeking alone does not grow
  char c;
  EXPECT_EQ(m.Read(&c, 1), 0);
  // The write lands at offset 5: bytes 2 to 4 become the zero-filled gap and the size becomes 6.
  m.WriteString("Z");
  EXPECT_EQ(m.Size(), 6);
  // Both strings are given a length, because a plain literal would end at the first zero byte.
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 6), std::string("ab\0\0\0Z", 6));
  EXPECT_EQ(m.Seek(-100, soCurrent), 0);  // never before the start
}

TEST(MemoryStream, GrowsAsItIsWritten) {
  TMemoryStream m;
  for (int i = 0; i < 100000; ++i) {
    // The pattern runs through all 256 byte values before repeating, so bytes lost or shifted
    // while the buffer grows would show in the comparison below.
    Byte b = Byte(i * 7);
    ASSERT_EQ(m.Write(&b, 1), 1);
  }
  EXPECT_EQ(m.Size(), 100000);
  EXPECT_GE(m.Capacity(), m.Size());
  const Byte* p = static_cast<const Byte*>(m.Memory());
  bool ok = true;
  for (int i = 0; i < 100000; ++i) ok = ok && p[i] == Byte(i * 7);
  EXPECT_TRUE(ok);
}

TEST(MemoryStream, SetSizeAndClear) {
  TMemoryStream m;
  m.WriteString("0123456789");
  m.SetSize(4);
  EXPECT_EQ(m.Size(), 4);
  EXPECT_EQ(m.Position(), 4);  // the position was past the new end
  // Growing back from 4 to 8 must show zeros, not the old digits 4567 that once stood in those
  // places.
  m.SetSize(8);
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 8), std::string("0123\0\0\0\0", 8));
  m.SetPosition(2);
  // Position 2 lies inside the new size of 6, so this time it must not move.
  m.SetSize(6);
  EXPECT_EQ(m.Position(), 2);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
  EXPECT_EQ(m.Capacity(), 0);
  EXPECT_EQ(m.Memory(), nullptr);
  // Clear released the buffer, and the stream must still be able to start a new one.
  m.WriteString("again");
  EXPECT_EQ(m.Size(), 5);
}

TEST(MemoryStream, LoadFromStreamTakesTheWholeSource) {
  TStringStream src("whole text");
  // Loading ignores this position: copying from 6 would give only "text". The 17 bytes already in
  // the target must also disappear.
  src.SetPosition(6);
  TMemoryStream m;
  m.WriteString("previous contents");
  m.LoadFromStream(&src);
  EXPECT_EQ(m.Size(), 10);
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 10), "whole text");
}

TEST(MemoryStream, SaveToFileAndLoadFromFile) {
  TempDir dir;
  TMemoryStream m;
  // The explicit length carries the NUL into the stream, which shows that saving does not stop at
  // it.
  m.WriteString(std::string("bin\0ary", 7));
  m.SaveToFile(dir.Path + "out.bin");
  EXPECT_EQ(FileBytes(dir.Path + "out.bin"), std::string("bin\0ary", 7));
  TMemoryStream n;
  n.LoadFromFile(dir.Path + "out.bin");
  EXPECT_EQ(n.Size(), 7);
  EXPECT_EQ(std::memcmp(n.Memory(), m.Memory(), 7), 0);
  EXPECT_THROW(n.LoadFromFile(dir.Path + "none.bin"), EFOpenError);
}

TEST(Stream, CopyFrom) {
  TStringStream src("0123456789");
  TMemoryStream dst;
  // A count of 0 overrides this position; honouring it would copy three bytes instead of ten.
  src.SetPosition(7);
  EXPECT_EQ(dst.CopyFrom(&src, 0), 10);  // 0: the whole source from its start
  EXPECT_EQ(dst.Size(), 10);
  src.SetPosition(2);
  dst.Clear();
  EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
  EXPECT_EQ(std::string(static_cast<char*>(dst.Memory()), 3), "234");
  EXPECT_EQ(src.Position(), 5);
  // The source stands at 5 with five bytes left, so asking for six raises instead of copying what
  // there is.
  EXPECT_EQ(ErrorOf([&] { dst.CopyFrom(&src, 6); }), "EReadError: Stream read error");
}

TEST(StringStream, ReadStringWriteStringAndSize) {
  TStringStream s("abcdef");
  s.SetPosition(2);
  EXPECT_EQ(s.ReadString(3), "cde");
  EXPECT_EQ(s.ReadString(10), "f");
  EXPECT_EQ(s.ReadString(1), "");
  s.SetPosition(4);
  // From position 4, X and Y replace "ef" and Z is added, so six characters become seven.
  s.WriteString("XYZ");  // overwrites and extends
  EXPECT_EQ(s.DataString(), "abcdXYZ");
  // Unlike a memory stream, which accepts a position past its end, this one stops at the length.
  EXPECT_EQ(s.Seek(100, soBeginning), 7);  // kept inside the string
  s.SetSize(3);
  EXPECT_EQ(s.DataString(), "abc");
  EXPECT_EQ(s.Position(), 3);
}

TEST(BytesStream, WritesIntoItsBytes) {
  TBytesStream b;
  b.WriteString("xyz");
  EXPECT_EQ(b.Size(), 3);
  // Bytes may have spare room after the written data, so only a lower bound is checked; Size gives
  // the real length.
  EXPECT_GE(b.Bytes().size(), 3u);
  EXPECT_EQ(std::string(b.Bytes().begin(), b.Bytes().begin() + 3), "xyz");
}

// ---- Files ----

TEST(FileStream, CreateWriteReopenAndAppend) {
  TempDir dir;
  const String name = dir.Path + "f.dat";
  {
    TFileStream f(name, fmCreate);
    f.WriteString("first");
    EXPECT_EQ(f.FileName(), name);
  }
  EXPECT_EQ(FileBytes(name), "first");
  {
    TFileStream f(name, fmOpenReadWrite);
    // The file opens at its start, so without this seek the text would overwrite "first". Ten
    // bytes are then cut to seven, leaving "first+m".
    f.Seek(0, soEnd);
    f.WriteString("+more");
    EXPECT_EQ(f.Size(), 10);
    f.SetSize(7);
  }
  EXPECT_EQ(FileBytes(name), "first+m");
  {
    TFileStream f(name, fmCreate);  // create truncates
    EXPECT_EQ(f.Size(), 0);
  }
  EXPECT_EQ(FileBytes(name), "");
  {
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.Write("x", 1), 0);  // opened for reading only
  }
}

TEST(FileStream, PositionAndSizeAre64Bit) {
  TempDir dir;
  TFileStream f(dir.Path + "big.dat", fmCreate);
  // 5 * 2^30 is 5368709120, more than 32 bits can hold, so a truncated offset would show. Only one
  // byte is written there, and file systems that support holes store little more than that.
  const Int64 far = Int64(5) << 30;
  EXPECT_EQ(f.Seek(far, soBeginning), far);
  f.WriteString("!");
  EXPECT_EQ(f.Size(), far + 1);
  EXPECT_EQ(f.Position(), far + 1);
  f.SetSize(0);
  EXPECT_EQ(f.Size(), 0);
}

TEST(FileStream, OpenAndCreateErrors) {
  TempDir dir;
  const String missing = dir.Path + "missing.txt";
  EXPECT_EQ(ErrorOf([&] { TFileStream f(missing, fmOpenRead); }),
            "EFOpenError: Cannot open file \"" + missing + "\". The system cannot find the file specified");
  const String noDir = dir.Path + "no/such/dir.txt";
  EXPECT_EQ(ErrorOf([&] { TFileStream f(noDir, fmCreate); }),
            "EFCreateError: Cannot create file \"" + noDir + "\". The system cannot find the file specified");
  // The path names an existing directory, which is reported as denied access and not as a missing
  // file.
  EXPECT_EQ(ErrorOf([&] { TFileStream f(dir.Path, fmOpenRead); }),
            "EFOpenError: Cannot open file \"" + dir.Path + "\". Access is denied");
  // The name is reported in full.
  String rel = ErrorOf([&] { TFileStream f("relative-missing.txt", fmOpenRead); });
  // The message must hold the expanded path even though the stream was given a relative name.
  EXPECT_NE(rel.find(ExpandFileName("relative-missing.txt")), String::npos) << rel;
}

// The first stream stays open while the second tries. A lock stops only an opener that asks for
// one itself, so fmShareDenyNone gets in beside an exclusive holder, while two fmShareDenyWrite
// readers share.
TEST(FileStream, ShareModesAreAdvisoryLocks) {
  TempDir dir;
  const String name = dir.Path + "shared.txt";
  WriteFileBytes(name, "keep me");
  const String busy = "The process cannot access the file because it is being used by another process";
  struct Case {
    const char* Id;
    Word First, Second;
    bool SecondOpens;
  } cases[] = {
      {"exclusive refuses a reader", fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, true},
      {"exclusive refuses a locking reader", fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyWrite, false},
      {"readers denying writes share", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {"a reader denying writes refuses a locking writer", fmOpenRead | fmShareDenyWrite,
       fmOpenReadWrite | fmShareDenyWrite, false},
      {"deny none takes no lock", fmOpenReadWrite | fmShareDenyNone, fmOpenReadWrite | fmShareExclusive, true},
      {"create refuses while locked", fmOpenRead | fmShareDenyWrite, fmCreate | fmShareExclusive, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TFileStream first(name, c.First);
    String err = ErrorOf([&] { TFileStream second(name, c.Second); });
    if (c.SecondOpens) {
      EXPECT_EQ(err, "no exception");
    } else {
      EXPECT_NE(err.find(busy), String::npos) << err;
    }
    // A create must win its lock before it truncates, or a refusal would come after the contents
    // were gone. FileBytes takes no lock, so it can read while the first stream holds one.
    EXPECT_EQ(FileBytes(name), "keep me");  // a refused create truncates nothing
  }
}

TEST(FileStream, FileNamesAreCodePageAndReachLinuxAsUtf8) {
  TempDir dir;
  const String name = dir.Path + "caf\xE9.txt";
  {
    TFileStream f(name, fmCreate);
    f.WriteString("x");
  }
  // FileBytes passes its name to the system unconverted, so the single byte E9 has to be spelled
  // here as its UTF-8 pair C3 A9.
  EXPECT_EQ(FileBytes(dir.Path + "caf\xC3\xA9.txt"), "x");
}

// ---- Safe replacement ----

TEST(SafeWrite, AFailingWriterLeavesTheOldFileWhole) {
  TempDir dir;
  const String name = dir.Path + "data.txt";
  WriteFileBytes(name, "old contents");
  // The writer fails after producing some output, so the new text must not have gone into the old
  // file. Its exception has to reach the caller with its type unchanged.
  EXPECT_THROW(VyxWriteFileAtomically(name,
                                      [](TStream* S) {
                                        S->WriteString("half of the new");
                                        throw EWriteError("disk full");
                                      }),
               EWriteError);
  EXPECT_EQ(FileBytes(name), "old contents");
  int found = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path)) ++found;
  EXPECT_EQ(found, 1);  // no temporary file left behind
}

TEST(SafeWrite, KeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  const String name = dir.Path + "target.txt";
  WriteFileBytes(name, "v1");
  ::chmod(name.c_str(), 0640);
  ASSERT_EQ(::symlink(name.c_str(), (dir.Path + "link.txt").c_str()), 0);
  TStringList s;
  s.Add("v2");
  // Saving goes through the link: the target must get the new text, and the link must not be
  // replaced by a regular file.
  s.SaveToFile(dir.Path + "link.txt");
  EXPECT_EQ(FileBytes(name), "v2\r\n");
  struct stat st;
  // lstat examines the link itself, where stat would follow it and report on the target.
  ASSERT_EQ(::lstat((dir.Path + "link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions set by chmod.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_THROW(s.SaveToFile(dir.Path + "no/dir/x.txt"), EFCreateError);
}

}  // namespace
