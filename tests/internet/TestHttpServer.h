// A small scripted HTTP/1.1 server on 127.0.0.1 for the download tests: each path answers with a
// scripted response (status, headers, body), optionally slow, cut off or without a length; every
// request is recorded. Connections are served one thread each and closed when the server stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TTestRequest {
  std::string Method, Path, Body;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Header(const std::string& Name) const;  // "" when absent; case-insensitive
};

struct TTestResponse {
  int Status = 200;
  std::string Reason = "OK";
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  bool SendLength = true;    // Content-Length, else the body ends with the connection
  size_t ChunkSize = 0;      // 0: the body at once
  int ChunkDelayMs = 0;      // pause after each chunk
  size_t CutAfter = size_t(-1);  // close the connection after this many body bytes
  int HeaderDelayMs = 0;
};

class TTestHttpServer {
 public:
  using THandler = std::function<TTestResponse(const TTestRequest&)>;
  TTestHttpServer();
  ~TTestHttpServer();
  int Port() const { return FPort; }
  std::string Url(const std::string& Path) const;
  // Path without the query; "*" answers every path without a handler of its own.
  void On(const std::string& Path, THandler Handler);
  void On(const std::string& Path, const TTestResponse& Response);
  std::vector<TTestRequest> Requests();
  size_t RequestCount();

 private:
  void AcceptLoop();
  void Serve(int Fd);
  THandler Find(const std::string& Path);

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FAcceptor;
  std::mutex FLock;
  std::map<std::string, THandler> FHandlers;
  std::vector<TTestRequest> FRequests;
  std::vector<std::thread> FConnections;
  std::vector<int> FOpenFds;
};
