// A minimal FTP server on 127.0.0.1 for the download tests: passive mode, binary retrieval, SIZE and
// MDTM, of files kept in memory. One control connection at a time.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class TTestFtpServer {
 public:
  TTestFtpServer();
  ~TTestFtpServer();
  // Path from the root ("/dir/file.bin"); Modified as YYYYMMDDHHMMSS (UTC).
  void AddFile(const std::string& Path, const std::string& Content, const std::string& Modified);
  std::string Url(const std::string& Path) const;

 private:
  void Run();
  void Session(int Fd);

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  struct TFile {
    std::string Content, Modified;
  };
  std::map<std::string, TFile> FFiles;
  std::thread FThread;
};
