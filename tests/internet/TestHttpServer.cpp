#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

bool SameText(const std::string& A, const std::string& B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return std::tolower(X) == std::tolower(Y); });
}

bool SendAll(int Fd, const char* P, size_t N) {
  while (N > 0) {
    ssize_t W = send(Fd, P, N, MSG_NOSIGNAL);
    if (W <= 0) return false;
    P += W;
    N -= size_t(W);
  }
  return true;
}

}  // namespace

std::string TTestRequest::Header(const std::string& Name) const {
  for (const auto& [K, V] : Headers)
    if (SameText(K, Name)) return V;
  return "";
}

TTestHttpServer::TTestHttpServer() {
  FListen = socket(AF_INET, SOCK_STREAM, 0);
  int One = 1;
  setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &One, sizeof One);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  A.sin_port = 0;
  if (bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(FListen, 256) != 0)
    throw std::runtime_error("test server cannot listen");
  socklen_t L = sizeof A;
  getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &L);
  FPort = ntohs(A.sin_port);
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

TTestHttpServer::~TTestHttpServer() {
  FStop = true;
  shutdown(FListen, SHUT_RDWR);
  close(FListen);
  FAcceptor.join();
  {
    std::lock_guard<std::mutex> G(FLock);
    for (int Fd : FOpenFds) shutdown(Fd, SHUT_RDWR);
  }
  for (auto& T : FConnections) T.join();
}

std::string TTestHttpServer::Url(const std::string& Path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + Path;
}

void TTestHttpServer::On(const std::string& Path, THandler Handler) {
  std::lock_guard<std::mutex> G(FLock);
  FHandlers[Path] = std::move(Handler);
}

void TTestHttpServer::On(const std::string& Path, const TTestResponse& Response) {
  On(Path, [Response](const TTestRequest&) { return Response; });
}

std::vector<TTestRequest> TTestHttpServer::Requests() {
  std::lock_guard<std::mutex> G(FLock);
  return FRequests;
}

size_t TTestHttpServer::RequestCount() {
  std::lock_guard<std::mutex> G(FLock);
  return FRequests.size();
}

TTestHttpServer::THandler TTestHttpServer::Find(const std::string& Path) {
  std::lock_guard<std::mutex> G(FLock);
  auto It = FHandlers.find(Path);
  if (It != FHandlers.end()) return It->second;
  It = FHandlers.find("*");
  if (It != FHandlers.end()) return It->second;
  return [](const TTestRequest&) {
    TTestResponse R;
    R.Status = 404;
    R.Reason = "Not Found";
    R.Body = "missing";
    return R;
  };
}

void TTestHttpServer::AcceptLoop() {
  while (!FStop) {
    pollfd P{FListen, POLLIN, 0};
    if (poll(&P, 1, 100) <= 0) continue;
    int Fd = accept(FListen, nullptr, nullptr);
    if (Fd < 0) continue;
    int One = 1;
    setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);  // no wait between head and body
    std::lock_guard<std::mutex> G(FLock);
    FOpenFds.push_back(Fd);
    FConnections.emplace_back([this, Fd] { Serve(Fd); });
  }
}

void TTestHttpServer::Serve(int Fd) {
  std::string In;
  char Buf[16384];
  for (;;) {
    size_t End;
    while ((End = In.find("\r\n\r\n")) == std::string::npos) {
      ssize_t N = recv(Fd, Buf, sizeof Buf, 0);
      if (N <= 0) goto done;
      In.append(Buf, size_t(N));
    }
    TTestRequest Req;
    {
      std::string Head = In.substr(0, End);
      In.erase(0, End + 4);
      size_t LineEnd = Head.find("\r\n");
      std::string First = Head.substr(0, LineEnd);
      size_t S1 = First.find(' '), S2 = First.find(' ', S1 + 1);
      Req.Method = First.substr(0, S1);
      Req.Path = First.substr(S1 + 1, S2 - S1 - 1);
      size_t Pos = LineEnd == std::string::npos ? Head.size() : LineEnd + 2;
      while (Pos < Head.size()) {
        size_t E = Head.find("\r\n", Pos);
        if (E == std::string::npos) E = Head.size();
        std::string Line = Head.substr(Pos, E - Pos);
        size_t C = Line.find(':');
        if (C != std::string::npos) {
          std::string V = Line.substr(C + 1);
          while (!V.empty() && V[0] == ' ') V.erase(0, 1);
          Req.Headers.emplace_back(Line.substr(0, C), V);
        }
        Pos = E + 2;
      }
      size_t Len = std::strtoul(Req.Header("Content-Length").c_str(), nullptr, 10);
      while (In.size() < Len) {
        ssize_t N = recv(Fd, Buf, sizeof Buf, 0);
        if (N <= 0) goto done;
        In.append(Buf, size_t(N));
      }
      Req.Body = In.substr(0, Len);
      In.erase(0, Len);
    }
    {
      std::lock_guard<std::mutex> G(FLock);
      FRequests.push_back(Req);
    }
    std::string Path = Req.Path.substr(0, Req.Path.find('?'));
    TTestResponse R = Find(Path)(Req);
    if (R.HeaderDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(R.HeaderDelayMs));
    std::string Out = "HTTP/1.1 " + std::to_string(R.Status) + " " + R.Reason + "\r\n";
    for (const auto& [K, V] : R.Headers) Out += K + ": " + V + "\r\n";
    bool Close = !R.SendLength || R.CutAfter != size_t(-1) || SameText(Req.Header("Connection"), "close");
    if (R.SendLength) Out += "Content-Length: " + std::to_string(R.Body.size()) + "\r\n";
    if (Close) Out += "Connection: close\r\n";
    Out += "\r\n";
    if (!SendAll(Fd, Out.data(), Out.size())) goto done;
    if (Req.Method != "HEAD") {
      size_t Limit = std::min(R.CutAfter, R.Body.size());
      size_t Step = R.ChunkSize ? R.ChunkSize : std::max<size_t>(Limit, 1);
      for (size_t Off = 0; Off < Limit && !FStop; Off += Step) {
        if (!SendAll(Fd, R.Body.data() + Off, std::min(Step, Limit - Off))) goto done;
        if (R.ChunkDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(R.ChunkDelayMs));
      }
    }
    if (Close) break;
  }
done:
  {
    std::lock_guard<std::mutex> G(FLock);
    FOpenFds.erase(std::remove(FOpenFds.begin(), FOpenFds.end(), Fd), FOpenFds.end());
  }
  close(Fd);
}
