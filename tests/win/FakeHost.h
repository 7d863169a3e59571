// A host source with fixed facts, installed while the object lives.
#pragma once

#include <map>

#include "HostSources.h"

namespace vyxtest {

// Answers host questions from public fields, so a test can change a field and the next call
// returns the new value. The constructor hands the object to VyxSetHost and keeps the source it
// gets back; the destructor reinstates that one, so nested fakes have to end in reverse order of
// creation. Lookups that find nothing give an empty string.
class TFakeHost : public TVyxHostSource {
 public:
  TFakeHost() { FPrevious = VyxSetHost(this); }
  ~TFakeHost() override { VyxSetHost(FPrevious); }

  TVyxMemoryFacts Mem;
  bool PowerReadable = true;
  std::vector<TVyxPowerSupply> Supplies;
  TVyxKernelNames Names{"Linux", "testhost", "6.1.0-test", "#1 SMP Test", "x86_64"};
  std::map<String, String> OsReleaseValues{{"PRETTY_NAME", "Test Linux 1.0"}};
  bool HaveUptime = true;
  Double UptimeSeconds = 93784.5;  // 1 day 2 hours 3 minutes 4.5 seconds
  bool HaveBoot = true;
  Int64 Boot = 1700000000;
  bool HaveInstall = true;
  Int64 Install = 1600000000;
  String Host = "testhost";
  String User = "tester";
  String Home = "/home/tester";
  std::vector<String> Env{"HOME=/home/tester", "PATH=/usr/bin", "LANG=C"};
  std::map<String, String> UserDirs;

  TVyxMemoryFacts Memory() override { return Mem; }
  bool PowerSupplies(std::vector<TVyxPowerSupply>& Out) override {
    // Out is filled even when PowerReadable is false, so a caller that ignores the result would
    // still see the supplies.
    Out = Supplies;
    return PowerReadable;
  }
  TVyxKernelNames Kernel() override { return Names; }
  String OsRelease(const String& Key) override {
    auto it = OsReleaseValues.find(Key);
    return it == OsReleaseValues.end() ? String() : it->second;
  }
  bool Uptime(Double& S) override {
    S = UptimeSeconds;
    return HaveUptime;
  }
  bool BootTime(Int64& S) override {
    S = Boot;
    return HaveBoot;
  }
  bool InstallTime(Int64& S) override {
    S = Install;
    return HaveInstall;
  }
  String HostName() override { return Host; }
  String UserName() override { return User; }
  String HomeDir() override { return Home; }
  std::vector<String> Environment() override { return Env; }
  String GetEnv(const String& Name) override {
    // The size test keeps e[Name.size()] in range, and the '=' test rejects mere prefixes: PAT
    // does not match PATH=/usr/bin. The first match wins.
    for (auto& e : Env)
      if (e.size() > Name.size() && e.compare(0, Name.size(), Name) == 0 && e[Name.size()] == '=')
        return e.substr(Name.size() + 1);
    return String();
  }
  // Separates a variable set to nothing from one that is not set; GetEnv gives an empty string for
  // both.
  bool HasEnv(const String& Name) override {
    for (auto& e : Env)
      if (e.size() > Name.size() && e.compare(0, Name.size(), Name) == 0 && e[Name.size()] == '=') return true;
    return false;
  }
  String XdgUserDir(const String& Name) override {
    auto it = UserDirs.find(Name);
    return it == UserDirs.end() ? String() : it->second;
  }

 private:
  TVyxHostSource* FPrevious = nullptr;
};

}  // namespace vyxtest
