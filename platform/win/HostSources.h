// The facts of this machine that the kernel and shell functions answer from, each read from Linux
// behind one small interface so that tests can put fixed data in its place.
//
// TVyxLinuxHost reads the files of a root folder ("/" normally; a fixture tree in tests): proc/meminfo,
// proc/self/status, proc/uptime, proc/stat, proc/sys/vm/mmap_min_addr, sys/class/power_supply/*,
// etc/os-release. The rest (host and user name, environment, kernel names, home folder) comes from
// the C library.
#pragma once

#include <vector>

#include "SysUtils.h"

// Amounts in bytes; Valid is false when the memory facts could not be read.
struct TVyxMemoryFacts {
  bool Valid = false;
  UInt64 MemTotal = 0;
  UInt64 MemAvailable = 0;
  UInt64 CommitLimit = 0;   // what may be committed: RAM less huge pages plus swap, by the overcommit rule
  UInt64 CommittedAS = 0;   // what is committed now
  UInt64 SwapTotal = 0;
  UInt64 SwapFree = 0;
  UInt64 ProcessVmSize = 0;    // address space this process uses
  UInt64 AddressSpaceTop = 0;  // one past the highest user address
  UInt64 MinAddress = 0;       // the lowest address a process may map
  UInt64 PageSize = 0;
};

// One entry of the power-supply class; -1 (or "") where the kernel gives no such attribute.
struct TVyxPowerSupply {
  String Name;
  String Type;           // "Mains", "Battery", "USB", "UPS", ...
  Integer Online = -1;   // mains and USB
  Integer Present = -1;  // batteries
  String Status;         // "Charging", "Discharging", "Full", "Not charging", "Unknown"
  Integer Capacity = -1;  // percent
  String CapacityLevel;   // "Critical", "Low", "Normal", "High", "Full", "Unknown"
  String Scope;           // "Device" for a peripheral's battery (a mouse), which is no system battery
  Int64 EnergyNow = -1;   // µWh
  Int64 EnergyFull = -1;
  Int64 PowerNow = -1;    // µW
  Int64 ChargeNow = -1;   // µAh
  Int64 ChargeFull = -1;
  Int64 CurrentNow = -1;  // µA
};

struct TVyxKernelNames {
  String SysName;   // "Linux"
  String NodeName;  // the host name
  String Release;   // "6.1.0-18-amd64"
  String Version;   // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
  String Machine;   // "x86_64"
};

class TVyxHostSource {
 public:
  virtual ~TVyxHostSource() = default;
  virtual TVyxMemoryFacts Memory() = 0;
  // False when the power-supply class cannot be read at all; true with no entries on a machine
  // that has none.
  virtual bool PowerSupplies(std::vector<TVyxPowerSupply>& Out) = 0;
  virtual TVyxKernelNames Kernel() = 0;
  // A value of os-release ("PRETTY_NAME", "NAME", "VERSION_ID"), "" when missing.
  virtual String OsRelease(const String& Key) = 0;
  // Seconds since boot; false when unknown.
  virtual bool Uptime(Double& Seconds) = 0;
  // Boot time as Unix seconds; false when unknown.
  virtual bool BootTime(Int64& UnixSeconds) = 0;
  // When the system was installed (the birth time of the root folder), as Unix seconds.
  virtual bool InstallTime(Int64& UnixSeconds) = 0;
  virtual String HostName() = 0;  // "" when unknown
  virtual String UserName() = 0;  // "" when unknown
  virtual String HomeDir() = 0;
  // "NAME=value" entries in the order the process holds them, and one variable ("" when unset).
  virtual std::vector<String> Environment() = 0;
  virtual String GetEnv(const String& Name) = 0;
  virtual bool HasEnv(const String& Name) = 0;
  // A folder of xdg-user-dirs ("DESKTOP", "DOCUMENTS", "MUSIC", "PICTURES", "VIDEOS", "TEMPLATES",
  // "PUBLICSHARE", "DOWNLOAD"), "" when not configured.
  virtual String XdgUserDir(const String& Name) = 0;
};

class TVyxLinuxHost : public TVyxHostSource {
 public:
  // Root is the folder under which proc/, sys/ and etc/ are read; "/" for the running system.
  explicit TVyxLinuxHost(const String& Root = "/");
  TVyxMemoryFacts Memory() override;
  bool PowerSupplies(std::vector<TVyxPowerSupply>& Out) override;
  TVyxKernelNames Kernel() override;
  String OsRelease(const String& Key) override;
  bool Uptime(Double& Seconds) override;
  bool BootTime(Int64& UnixSeconds) override;
  bool InstallTime(Int64& UnixSeconds) override;
  String HostName() override;
  String UserName() override;
  String HomeDir() override;
  std::vector<String> Environment() override;
  String GetEnv(const String& Name) override;
  bool HasEnv(const String& Name) override;
  String XdgUserDir(const String& Name) override;

 protected:
  String Path(const String& Relative) const;

 private:
  String FRoot;
};

// The source in use: a TVyxLinuxHost of "/" unless a test installed another.
TVyxHostSource& VyxHost();
// Installs Source (not owned; nullptr restores the machine's own) and returns the one before.
TVyxHostSource* VyxSetHost(TVyxHostSource* Source);
