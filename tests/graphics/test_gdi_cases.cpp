// The table of drawing cases in gdi_cases/ compared, pixel for pixel, with what Wine drew for it
// (tests/fixtures/gdi_cases, made by gdi_cases/make_fixtures.sh). RGB is compared, and alpha as well
// on the rows marked for it. Cases known to differ are listed below with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "PngImage.h"
#include "gdi_cases/gdi_cases.h"

namespace {

struct Expected {
  std::string name;
  int kind = 0;
  std::vector<long> vals;
};

struct Fixture {
  std::vector<Expected> cases;
  std::vector<uint8_t> rgb, alpha;
  int width = 0;
};

// The picture's pixels as R, G, B bytes, row after row.
std::vector<uint8_t> ReadPng(const std::string& Path, int& Width) {
  TPngImage png;
  png.LoadFromFile(String(Path.c_str()));
  TBitmap* b = png.GetBitmap();
  Width = b->GetWidth();
  std::vector<uint8_t> px;
  px.reserve(size_t(Width) * size_t(b->GetHeight()) * 3);
  for (int y = 0; y < b->GetHeight(); ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(b->ScanLine(y));
    for (int x = 0; x < Width; ++x) {
      px.push_back(row[x * 4 + 2]);
      px.push_back(row[x * 4 + 1]);
      px.push_back(row[x * 4]);
    }
  }
  return px;
}

const Fixture& Load() {
  static Fixture f = [] {
    Fixture r;
    std::string dir = std::string(VYX_FIXTURE_DIR) + "/gdi_cases/";
    std::ifstream in(dir + "cases.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      Expected e;
      int a = 0;
      ls >> e.name >> a;
      e.kind = a;
      long v;
      while (ls >> v) e.vals.push_back(v);
      r.cases.push_back(std::move(e));
    }
    int w2 = 0;
    r.rgb = ReadPng(dir + "rgb.png", r.width);
    r.alpha = ReadPng(dir + "alpha.png", w2);
    return r;
  }();
  return f;
}

// Cases that differ from Wine, by name or by a prefix ending in '*', with the reason: either Wine is
// doubtful there, or the rasterisation is not matched yet. A listed name (not a prefix) that has come
// to match fails the test, so that the list stays true.
struct Known {
  const char* pattern;
  const char* reason;
};
const Known kKnown[] = {
#include "gdi_cases/known_differences.inc"
};

const char* KnownReason(const std::string& Name) {
  for (const Known& k : kKnown) {
    std::string p = k.pattern;
    if (p.back() == '*' ? Name.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0 : Name == p) return k.reason;
  }
  return nullptr;
}

bool KnownByName(const std::string& Name) {
  for (const Known& k : kKnown)
    if (Name == k.pattern) return true;
  return false;
}

// Draws one case on a fresh white DIB, as the Win32 program does.
struct Drawn {
  std::vector<uint32_t> px;
  std::vector<long> vals;
};
Drawn DrawCase(const gdicases::Case& Cs) {
  gdicases::Surface sf;
  gdicases::Ctx c{sf.dc, sf.bits, {}};
  Cs.draw(c);
  return Drawn{std::vector<uint32_t>(sf.bits, sf.bits + gdicases::kSize * gdicases::kSize), c.vals};
}

// The number of pixels that differ from the fixture's tile Index.
int Differences(const Fixture& F, size_t Index, const Drawn& D, bool Alpha) {
  int tx = int(Index % 16) * gdicases::kSize, ty = int(Index / 16) * gdicases::kSize, bad = 0;
  for (int y = 0; y < gdicases::kSize; ++y)
    for (int x = 0; x < gdicases::kSize; ++x) {
      size_t o = size_t(ty + y) * size_t(F.width) + size_t(tx + x);
      uint32_t v = D.px[size_t(y * gdicases::kSize + x)];
      uint32_t want = uint32_t(F.rgb[o * 3 + 2]) | uint32_t(F.rgb[o * 3 + 1]) << 8 | uint32_t(F.rgb[o * 3]) << 16;
      if (Alpha) want |= uint32_t(F.alpha[o * 3]) << 24;
      if ((Alpha ? v : v & 0xFFFFFF) != want) ++bad;
    }
  return bad;
}

// Writes our pixels in the dump format of the Win32 program, for dump_to_png.py.
void WriteDump(const std::string& Path, const std::vector<gdicases::Case>& Cases, const std::vector<Drawn>& All) {
  std::ofstream out(Path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  for (size_t i = 0; i < Cases.size(); ++i) {
    u32(uint32_t(Cases[i].name.size()));
    out.write(Cases[i].name.data(), std::streamsize(Cases[i].name.size()));
    u32(uint32_t(Cases[i].kind));
    u32(uint32_t(All[i].vals.size()));
    for (long v : All[i].vals) u32(uint32_t(int32_t(v)));
    out.write(reinterpret_cast<const char*>(All[i].px.data()), std::streamsize(All[i].px.size() * 4));
  }
}

TEST(GdiCases, SystemColoursMatchTheTable) {
  for (int i = 0; i < 31; ++i) EXPECT_EQ(GetSysColor(i), gdicases::kSysColors[i]) << i;
}

TEST(GdiCases, TableMatchesTheFixtures) {
  const Fixture& f = Load();
  auto cases = gdicases::BuildCases();
  ASSERT_EQ(f.cases.size(), cases.size()) << "the fixtures are older than the table: run make_fixtures.sh";
  ASSERT_FALSE(f.rgb.empty());
  ASSERT_FALSE(f.alpha.empty());
  std::vector<Drawn> all;
  int same = 0;
  std::vector<std::string> unexpected, stale;
  std::map<std::string, int> failedBy;
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(f.cases[i].name, cases[i].name);
    all.push_back(DrawCase(cases[i]));
    ASSERT_EQ(f.cases[i].kind, cases[i].kind) << cases[i].name;
    int bad = cases[i].kind == gdicases::kNumbers ? 0 : Differences(f, i, all.back(), cases[i].kind == gdicases::kRgba);
    bool ok = bad == 0 && all.back().vals == f.cases[i].vals;
    const char* why = KnownReason(cases[i].name);
    if (ok) ++same;
    if (ok && why && KnownByName(cases[i].name)) stale.push_back(cases[i].name);
    if (!ok && !why) {
      std::ostringstream m;
      m << cases[i].name << ": " << bad << " pixels";
      if (all.back().vals != f.cases[i].vals) m << ", numbers differ";
      unexpected.push_back(m.str());
    }
    if (!ok) ++failedBy[cases[i].name.substr(0, cases[i].name.find('/'))];
    if (!ok && why && std::getenv("VYX_GDI_CASES_VERBOSE"))
      std::printf("  %s: %d pixels (%s)\n", cases[i].name.c_str(), bad, why);
  }
  if (const char* path = std::getenv("VYX_GDI_CASES_DUMP")) WriteDump(path, cases, all);
  std::printf("GDI cases identical to Wine: %d of %zu\n", same, cases.size());
  for (auto& [family, n] : failedBy) std::printf("  differ in %s: %d\n", family.c_str(), n);
  for (const std::string& s : unexpected) ADD_FAILURE() << "differs from Wine and is not listed: " << s;
  for (const std::string& s : stale) ADD_FAILURE() << "listed as different but identical now: " << s;
}

}  // namespace
