/*
 * Gathers facts about a Linux machine from two places: small text files under a root folder, and C
 * library calls that describe the running process and kernel. The file helpers turn a file that
 * cannot be opened into false, an empty string or -1, and the host's methods carry that on into
 * their own results. Path puts the root in front of a relative name, so a different root changes
 * the answers read from there but not those of the C library. VyxHost hands out the installed
 * source or, without one, a default built on first use.
 */
#include "HostSources.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CodePage.h"

extern char** environ;

namespace {

// Reads until the stream ends instead of asking for a size first, because files under proc report
// a size of 0. An empty file still gives true; Out is untouched when the open fails.
bool ReadText(const String& FileName, std::string& Out) {
  std::ifstream f(FileNameToOS(FileName), std::ios::binary);
  if (!f) return false;
  Out.assign(std::istreambuf_iterator<char>(f), {});
  return true;
}

String FirstLine(const String& FileName) {
  std::string s;
  if (!ReadText(FileName, s)) return String();
  size_t e = s.find('\n');
  if (e != std::string::npos) s.resize(e);
  return Trim(Utf8ToAnsi(s));
}

// A missing file, an empty one and text that does not convert all give -1, so a file that really
// holds -1 cannot be told apart.
Int64 NumberFile(const String& FileName) {
  String s = FirstLine(FileName);
  Int64 v = 0;
  return TryStrToInt64(s, v) ? v : -1;
}

String FromOS(const char* S) { return S ? Utf8ToAnsi(S) : String(); }

}  // namespace

// The trailing delimiter lets Path join by plain concatenation; relative names must therefore not
// start with a slash.
TVyxLinuxHost::TVyxLinuxHost(const String& Root) : FRoot(IncludeTrailingPathDelimiter(Root.empty() ? "/" : Root)) {}

String TVyxLinuxHost::Path(const String& Relative) const { return FRoot + Relative; }

TVyxMemoryFacts TVyxLinuxHost::Memory() {
  TVyxMemoryFacts m;
  std::string text;
  if (!ReadText(Path("proc/meminfo"), text)) return m;
  std::istringstream in(text);
  std::string line;
  bool haveAvail = false;
  UInt64 memFree = 0, buffers = 0, cached = 0;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    UInt64 kb = 0;
    std::istringstream v(line.substr(colon + 1));
    if (!(v >> kb)) continue;
    // The figures are in units of 1024 bytes: "MemTotal: 16384 kB" becomes 16384 * 1024 =
    // 16777216.
    UInt64 bytes = kb * 1024;
    if (key == "MemTotal") m.MemTotal = bytes;
    else if (key == "MemAvailable") { m.MemAvailable = bytes; haveAvail = true; }
    else if (key == "MemFree") memFree = bytes;
    else if (key == "Buffers") buffers = bytes;
    else if (key == "Cached") cached = bytes;
    else if (key == "CommitLimit") m.CommitLimit = bytes;
    else if (key == "Committed_AS") m.CommittedAS = bytes;
    else if (key == "SwapTotal") m.SwapTotal = bytes;
    else if (key == "SwapFree") m.SwapFree = bytes;
  }
  if (!haveAvail) m.MemAvailable = memFree + buffers + cached;  // kernels before 3.14
  // Without a total the facts count as unread: Valid stays false even if other fields were filled.
  if (m.MemTotal == 0) return m;
  if (ReadText(Path("proc/self/status"), text)) {
    std::istringstream st(text);
    while (std::getline(st, line))
      if (line.rfind("VmSize:", 0) == 0) {
        UInt64 kb = 0;
        // "VmSize:" is 7 characters long; the stream then skips the padding before the number.
        std::istringstream v(line.substr(7));
        if (v >> kb) m.ProcessVmSize = kb * 1024;
      }
  }
  m.PageSize = UInt64(sysconf(_SC_PAGESIZE));
  // The user half of the address space: 47 bits on 64-bit Linux, 3 GB on 32-bit; less under a limit.
  m.AddressSpaceTop = sizeof(void*) == 8 ? (UInt64(1) << 47) : (UInt64(3) << 30);
  struct rlimit rl;
  // A limit can only lower the top, and "unlimited" is excluded first because it is a very large
  // number, not a size.
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && UInt64(rl.rlim_cur) < m.AddressSpaceTop)
    m.AddressSpaceTop = UInt64(rl.rlim_cur);
  Int64 minAddr = NumberFile(Path("proc/sys/vm/mmap_min_addr"));
  // A missing setting (-1) and a setting of 0 both fall back to one page, which keeps address 0
  // out of the range.
  m.MinAddress = minAddr > 0 ? UInt64(minAddr) : m.PageSize;
  m.Valid = true;
  return m;
}

bool TVyxLinuxHost::PowerSupplies(std::vector<TVyxPowerSupply>& Out) {
  Out.clear();
  std::error_code ec;
  std::filesystem::path dir(FileNameToOS(Path("sys/class/power_supply")));
  if (!std::filesystem::is_directory(dir, ec)) return false;
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  if (ec) return false;
  // Directory order is unspecified, so sorting gives callers the same sequence on each call.
  std::sort(names.begin(), names.end());
  for (auto& n : names) {
    String base = Path("sys/class/power_supply/" + Utf8ToAnsi(n) + "/");
    TVyxPowerSupply p;
    p.Name = Utf8ToAnsi(n);
    p.Type = FirstLine(base + "type");
    p.Online = Integer(NumberFile(base + "online"));
    p.Present = Integer(NumberFile(base + "present"));
    p.Status = FirstLine(base + "status");
    p.Capacity = Integer(NumberFile(base + "capacity"));
    p.CapacityLevel = FirstLine(base + "capacity_level");
    p.Scope = FirstLine(base + "scope");
    p.EnergyNow = NumberFile(base + "energy_now");
    p.EnergyFull = NumberFile(base + "energy_full");
    p.PowerNow = NumberFile(base + "power_now");
    p.ChargeNow = NumberFile(base + "charge_now");
    p.ChargeFull = NumberFile(base + "charge_full");
    p.CurrentNow = NumberFile(base + "current_now");
    Out.push_back(p);
  }
  return true;
}

// If uname fails, the names stay empty. The root folder plays no part here.
TVyxKernelNames TVyxLinuxHost::Kernel() {
  TVyxKernelNames k;
  struct utsname u;
  if (uname(&u) == 0) {
    k.SysName = FromOS(u.sysname);
    k.NodeName = FromOS(u.nodename);
    k.Release = FromOS(u.release);
    k.Version = FromOS(u.version);
    k.Machine = FromOS(u.machine);
  }
  return k;
}

String TVyxLinuxHost::OsRelease(const String& Key) {
  std::string text;
  // The second file is tried only when the first cannot be read, not when the first lacks the key.
  if (!ReadText(Path("etc/os-release"), text) && !ReadText(Path("usr/lib/os-release"), text)) return String();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || line.substr(0, eq) != Key) continue;
    std::string v = line.substr(eq + 1);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
      std::string r;
      // Drops the outer quotes and resolves backslash escapes: the text "a\"b" with its quotes
      // becomes a"b.
      for (size_t i = 1; i + 1 < v.size(); ++i) {
        // The bound stops an escape from taking in the closing quote, so a backslash just before
        // it is kept as an ordinary character.
        if (v[i] == '\\' && i + 2 < v.size()) ++i;
        r += v[i];
      }
      v = r;
    }
    return Utf8ToAnsi(v);
  }
  return String();
}

// Uses the first number of the file and ignores the rest. Seconds is written only on success.
bool TVyxLinuxHost::Uptime(Double& Seconds) {
  std::string s;
  if (!ReadText(Path("proc/uptime"), s)) return false;
  std::istringstream in(s);
  double v = 0;
  if (!(in >> v) || v < 0) return false;
  Seconds = v;
  return true;
}

bool TVyxLinuxHost::BootTime(Int64& UnixSeconds) {
  std::string s;
  if (!ReadText(Path("proc/stat"), s)) return false;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("btime ", 0) == 0) {
      Int64 v = 0;
      if (TryStrToInt64(Trim(line.substr(6)), v) && v > 0) {
        UnixSeconds = v;
        return true;
      }
    }
  return false;
}

bool TVyxLinuxHost::InstallTime(Int64& UnixSeconds) {
  struct statx sx;
  // The call can succeed on a file system that keeps no birth time, so the mask must be checked
  // before the field is used.
  if (statx(AT_FDCWD, FileNameToOS(FRoot).c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) &&
      sx.stx_btime.tv_sec > 0) {
    UnixSeconds = sx.stx_btime.tv_sec;
    return true;
  }
  // Debian's installer leaves its logs behind.
  struct stat st;
  if (::stat(FileNameToOS(Path("var/log/installer")).c_str(), &st) == 0) {
    UnixSeconds = st.st_mtime;
    return true;
  }
  return false;
}

String TVyxLinuxHost::HostName() {
  // The zeroed buffer and the size less one guarantee a terminator even if the name is cut short.
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return String();
  return FromOS(buf);
}

String TVyxLinuxHost::UserName() {
  struct passwd pw, *res = nullptr;
  char buf[4096];
  // The strings of pw point into buf, so the name is converted before the function returns.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name) return FromOS(res->pw_name);
  if (const char* u = getenv("USER")) return FromOS(u);
  return String();
}

String TVyxLinuxHost::HomeDir() {
  // Here the environment comes before the user database, the reverse of UserName, and an empty
  // HOME counts as unset.
  if (const char* h = getenv("HOME"); h && *h) return FromOS(h);
  struct passwd pw, *res = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir) return FromOS(res->pw_dir);
  return "/";
}

std::vector<String> TVyxLinuxHost::Environment() {
  std::vector<String> r;
  for (char** e = environ; e && *e; ++e) r.push_back(FromOS(*e));
  return r;
}

String TVyxLinuxHost::GetEnv(const String& Name) { return FromOS(getenv(AnsiToUtf8(Name).c_str())); }

// Tells a variable set to nothing from one that is unset; GetEnv gives an empty string for both.
bool TVyxLinuxHost::HasEnv(const String& Name) { return getenv(AnsiToUtf8(Name).c_str()) != nullptr; }

String TVyxLinuxHost::XdgUserDir(const String& Name) {
  String home = HomeDir();
  String config = GetEnv("XDG_CONFIG_HOME");
  if (config.empty()) config = IncludeTrailingPathDelimiter(home) + ".config";
  std::string text;
  if (!ReadText(IncludeTrailingPathDelimiter(config) + "user-dirs.dirs", text)) return String();
  String want = "XDG_" + UpperCase(Name) + "_DIR";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    String l = Trim(Utf8ToAnsi(line));
    if (l.empty() || l[0] == '#') continue;
    size_t eq = l.find('=');
    if (eq == String::npos || Trim(l.substr(0, eq)) != want) continue;
    String v = Trim(l.substr(eq + 1));
    if (v.size() >= 2 && v[0] == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With a home of /home/ann, "$HOME/Music" loses its 5-character prefix and becomes
    // /home/ann/Music.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    // The first matching line decides; if its value is not an absolute path, the search ends with
    // an empty result.
    if (v.empty() || v[0] != '/') return String();
    return ExcludeTrailingPathDelimiter(v);
  }
  return String();
}

namespace {
// Null stands for the machine's own host, which is why VyxSetHost can return null and accept it
// back to restore the earlier state.
std::atomic<TVyxHostSource*> gHost{nullptr};
TVyxHostSource& MachineHost() {
  static TVyxLinuxHost h("/");
  return h;
}
}  // namespace

TVyxHostSource& VyxHost() {
  // Loaded once, so the null test and the dereference see the same pointer even if another thread
  // swaps it. The installed object must outlive the references handed out.
  TVyxHostSource* h = gHost.load();
  return h ? *h : MachineHost();
}

TVyxHostSource* VyxSetHost(TVyxHostSource* Source) { return gHost.exchange(Source); }
