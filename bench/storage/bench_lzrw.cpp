// LZRW1-KH on 100 MB of mixed data (program files, text, zeros, random bytes), memory to memory
// through the chunked stream, beside liblz4 (default) and zlib (level 1) on the same bytes in this
// process. Each comparison prints the compressed sizes.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "VyxBenchRatio.h"
#include "VyxStorCommon.h"

namespace {

// This is 104,857,600 bytes, below 2^31, so the casts of the data size to int and Integer further
// down lose nothing.
constexpr size_t DataSize = 100u << 20;

// Appends the regular files directly inside Dir to Out, in the order readdir gives them. Limit is
// the total size Out may reach, not the amount to add, and a folder that cannot be opened adds
// nothing.
void AppendFolder(std::string& Out, const char* Dir, size_t Limit) {
  DIR* d = opendir(Dir);
  if (!d) return;
  while (dirent* e = readdir(d)) {
    // This check also keeps Limit - Out.size() below from wrapping round, as both are unsigned.
    if (Out.size() >= Limit) break;
    std::string p = std::string(Dir) + "/" + e->d_name;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts; subfolders and files over 8
    // MiB are passed over.
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (8 << 20)) continue;
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // The last file is cut so that Out ends exactly at Limit.
    Out += s.str().substr(0, Limit - Out.size());
  }
  closedir(d);
}

// 40% program files, 30% text, 15% zeros, 15% random; the same bytes every run.
const std::string& MixedData() {
  // Built on the first call and kept until exit, so both sides of each comparison work on the same
  // bytes.
  static const std::string data = [] {
    std::string d;
    d.reserve(DataSize);
    AppendFolder(d, "/usr/bin", DataSize * 4 / 10);
    std::string text;
    AppendFolder(text, "/usr/share/common-licenses", 4u << 20);
    // The limit counts what text already holds: after 4 MiB of licences, at most 12 MiB are added
    // here.
    AppendFolder(text, "/usr/include", 16u << 20);
    // With an empty text the loop below would add nothing on each pass and never end. That loop
    // also makes up for a program share that fell short, filling up to 73,400,320 bytes.
    if (text.empty()) text = "storage vault section key value ";
    while (d.size() < DataSize * 7 / 10) d += text.substr(0, DataSize * 7 / 10 - d.size());
    d.append(DataSize * 15 / 100, '\0');
    // The fixed seed repeats the same sequence, and the cast keeps the low eight bits of each
    // number.
    std::mt19937 g(42);
    while (d.size() < DataSize) d += char(g());
    return d;
  }();
  return data;
}

std::string Compressed() {
  const std::string& src = MixedData();
  TStringStream in(src), out;
  VyxStorSaveCompressedStream(&in, &out, Integer(src.size()));
  return out.DataString();
}

// Ours: the chunked LZRW1-KH stream from one memory stream into another.
size_t OurCompress(TMemoryStream& In) {
  // The same stream is compressed in every round, so it must go back to its start each time.
  In.SetPosition(0);
  TMemoryStream out;
  VyxStorSaveCompressedStream(&In, &out, Integer(In.GetSize()));
  return size_t(out.GetSize());
}

// Reading moves the position, hence the const_cast; the stream passed in must not itself be a
// const object.
size_t OurExpand(const TMemoryStream& Packed) {
  TMemoryStream& in = const_cast<TMemoryStream&>(Packed);
  in.SetPosition(0);
  TMemoryStream out;
  VyxStorLoadCompressedStream(&in, &out);
  return size_t(out.GetSize());
}

size_t Lz4Compress(const std::string& Src, std::string& Out) {
  // Out gets the worst-case size first, so compression cannot run out of room, and is then cut to
  // the real size.
  Out.resize(size_t(LZ4_compressBound(int(Src.size()))));
  int n = LZ4_compress_default(Src.data(), Out.data(), int(Src.size()), int(Out.size()));
  Out.resize(size_t(n));
  return size_t(n);
}

// Size must be the original length. A decoding error comes back as 0, which the size check in
// BM_ExpandRatio catches.
size_t Lz4Expand(const std::string& Packed, size_t Size) {
  std::string out(Size, '\0');
  int n = LZ4_decompress_safe(Packed.data(), out.data(), int(Packed.size()), int(Size));
  return n < 0 ? 0 : size_t(n);
}

size_t ZlibCompress(const std::string& Src, std::string& Out) {
  // n goes in as the room available and comes back as the number of bytes written; ZlibExpand uses
  // its own n the same way.
  uLongf n = compressBound(uLong(Src.size()));
  Out.resize(n);
  if (compress2(reinterpret_cast<Bytef*>(Out.data()), &n, reinterpret_cast<const Bytef*>(Src.data()),
                uLong(Src.size()), 1) != Z_OK)
    return 0;
  Out.resize(n);
  return n;
}

size_t ZlibExpand(const std::string& Packed, size_t Size) {
  std::string out(Size, '\0');
  uLongf n = uLongf(Size);
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(Packed.data()),
                 uLong(Packed.size())) != Z_OK)
    return 0;
  return n;
}

// Counts in thousands and drops the remainder: 104,857,600 bytes give "104857 kB".
std::string Kb(size_t N) { return std::to_string(N / 1000) + " kB"; }

template <bool Lz4>
void BM_CompressRatio(benchmark::State& State) {
  const std::string& src = MixedData();
  std::string peer;
  TMemoryStream in;  // the source as a stream, filled once like the peer's string
  in.WriteBuffer(src.data(), Int64(src.size()));
  // This untimed pass supplies the sizes for the report, and peer already has its buffer when the
  // timed rounds begin.
  size_t ours = OurCompress(in), theirs = Lz4 ? Lz4Compress(src, peer) : ZlibCompress(src, peer);
  VyxBench::TRatio r(Lz4 ? "lzrw/compress-lz4" : "lzrw/compress-zlib1",
                     Lz4 ? "ours: LZRW1-KH chunked stream, memory to memory; peer: LZ4_compress_default, memory to memory"
                         : "ours: LZRW1-KH chunked stream, memory to memory; peer: zlib compress2 level 1, memory to memory",
                     Kb(src.size()) + " mixed -> ours " + Kb(ours) + ", peer " + Kb(theirs), Lz4 ? 2.5 : 0);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(OurCompress(in)); },
            [&] { benchmark::DoNotOptimize(Lz4 ? Lz4Compress(src, peer) : ZlibCompress(src, peer)); });
  r.Report(State);
}
BENCHMARK(BM_CompressRatio<true>)->Name("BM_CompressRatio_Lz4")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressRatio<false>)->Name("BM_CompressRatio_Zlib1")->Unit(benchmark::kMillisecond)->Iterations(3);

template <bool Lz4>
void BM_ExpandRatio(benchmark::State& State) {
  const std::string& src = MixedData();
  std::string packed = Compressed(), peer;
  TMemoryStream in;
  in.WriteBuffer(packed.data(), Int64(packed.size()));
  if (Lz4) Lz4Compress(src, peer);
  else ZlibCompress(src, peer);
  // Both sides must restore the full length before anything is timed; the check compares lengths,
  // not contents.
  if (OurExpand(in) != src.size() || (Lz4 ? Lz4Expand(peer, src.size()) : ZlibExpand(peer, src.size())) != src.size()) {
    State.SkipWithError("a side did not give the data back");
    return;
  }
  VyxBench::TRatio r(Lz4 ? "lzrw/expand-lz4" : "lzrw/expand-zlib1",
                     Lz4 ? "ours: LZRW1-KH chunked stream, memory to memory; peer: LZ4_decompress_safe, memory to memory"
                         : "ours: LZRW1-KH chunked stream, memory to memory; peer: zlib uncompress, memory to memory",
                     Kb(src.size()) + " mixed", Lz4 ? 2 : 0);
  for (auto _ : State)
    r.Round([&] { benchmark::DoNotOptimize(OurExpand(in)); },
            [&] { benchmark::DoNotOptimize(Lz4 ? Lz4Expand(peer, src.size()) : ZlibExpand(peer, src.size())); });
  r.Report(State);
}
BENCHMARK(BM_ExpandRatio<true>)->Name("BM_ExpandRatio_Lz4")->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ExpandRatio<false>)->Name("BM_ExpandRatio_Zlib1")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
