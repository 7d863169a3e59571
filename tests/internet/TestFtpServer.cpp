#include "TestFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int ListenLoopback(int& Port) {
  int Fd = socket(AF_INET, SOCK_STREAM, 0);
  int One = 1;
  setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &One, sizeof One);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(Fd, 4) != 0) {
    close(Fd);
    return -1;
  }
  socklen_t L = sizeof A;
  getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &L);
  Port = ntohs(A.sin_port);
  return Fd;
}

void Reply(int Fd, const std::string& Line) {
  std::string S = Line + "\r\n";
  send(Fd, S.data(), S.size(), MSG_NOSIGNAL);
}

// Waits up to 5 s for a connection on Fd.
int AcceptWithin(int Fd) {
  pollfd P{Fd, POLLIN, 0};
  if (poll(&P, 1, 5000) <= 0) return -1;
  return accept(Fd, nullptr, nullptr);
}

}  // namespace

TTestFtpServer::TTestFtpServer() {
  FListen = ListenLoopback(FPort);
  if (FListen < 0) throw std::runtime_error("ftp test server cannot listen");
  FThread = std::thread([this] { Run(); });
}

TTestFtpServer::~TTestFtpServer() {
  FStop = true;
  shutdown(FListen, SHUT_RDWR);
  close(FListen);
  FThread.join();
}

void TTestFtpServer::AddFile(const std::string& Path, const std::string& Content, const std::string& Modified) {
  std::lock_guard<std::mutex> G(FLock);
  FFiles[Path] = {Content, Modified};
}

std::string TTestFtpServer::Url(const std::string& Path) const {
  return "ftp://127.0.0.1:" + std::to_string(FPort) + Path;
}

void TTestFtpServer::Run() {
  while (!FStop) {
    pollfd P{FListen, POLLIN, 0};
    if (poll(&P, 1, 100) <= 0) continue;
    int Fd = accept(FListen, nullptr, nullptr);
    if (Fd < 0) continue;
    Session(Fd);
    close(Fd);
  }
}

void TTestFtpServer::Session(int Fd) {
  Reply(Fd, "220 vyx test ftp");
  std::string Cwd = "/", In;
  int Passive = -1;
  char Buf[4096];
  auto FullPath = [&](const std::string& Name) {
    if (!Name.empty() && Name[0] == '/') return Name;
    return (Cwd == "/" ? std::string("/") : Cwd + "/") + Name;
  };
  auto Find = [&](const std::string& Name, TFile& Out) {
    std::lock_guard<std::mutex> G(FLock);
    auto It = FFiles.find(FullPath(Name));
    if (It == FFiles.end()) return false;
    Out = It->second;
    return true;
  };
  while (!FStop) {
    size_t End;
    while ((End = In.find("\r\n")) == std::string::npos) {
      pollfd P{Fd, POLLIN, 0};
      if (poll(&P, 1, 100) <= 0) {
        if (FStop) return;
        continue;
      }
      ssize_t N = recv(Fd, Buf, sizeof Buf, 0);
      if (N <= 0) return;
      In.append(Buf, size_t(N));
    }
    std::string Line = In.substr(0, End);
    In.erase(0, End + 2);
    std::string Cmd = Line.substr(0, Line.find(' '));
    std::string Arg = Line.size() > Cmd.size() + 1 ? Line.substr(Cmd.size() + 1) : "";
    for (char& C : Cmd) C = char(std::toupper(C));
    TFile F;
    if (Cmd == "USER") Reply(Fd, "331 password please");
    else if (Cmd == "PASS") Reply(Fd, "230 logged in");
    else if (Cmd == "PWD") Reply(Fd, "257 \"" + Cwd + "\"");
    else if (Cmd == "CWD") {
      std::string Dir = FullPath(Arg);
      bool Exists = Dir == "/";
      {
        std::lock_guard<std::mutex> G(FLock);
        for (const auto& [P, _] : FFiles)
          if (P.compare(0, Dir.size() + 1, Dir + "/") == 0) Exists = true;
      }
      if (Exists) {
        Cwd = Dir;
        Reply(Fd, "250 ok");
      } else {
        Reply(Fd, "550 " + Arg + ": No such directory");
      }
    } else if (Cmd == "TYPE") Reply(Fd, "200 type set");
    else if (Cmd == "REST") Reply(Fd, "350 restarting");
    else if (Cmd == "EPSV" || Cmd == "PASV") {
      if (Passive >= 0) close(Passive);
      int Port = 0;
      Passive = ListenLoopback(Port);
      if (Cmd == "EPSV") Reply(Fd, "229 Entering Extended Passive Mode (|||" + std::to_string(Port) + "|)");
      else
        Reply(Fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(Port / 256) + "," +
                      std::to_string(Port % 256) + ")");
    } else if (Cmd == "SIZE") {
      if (Find(Arg, F)) Reply(Fd, "213 " + std::to_string(F.Content.size()));
      else Reply(Fd, "550 " + Arg + ": No such file");
    } else if (Cmd == "MDTM") {
      if (Find(Arg, F)) Reply(Fd, "213 " + F.Modified);
      else Reply(Fd, "550 " + Arg + ": No such file");
    } else if (Cmd == "RETR") {
      if (!Find(Arg, F)) {
        Reply(Fd, "550 " + Arg + ": No such file");
      } else if (Passive < 0) {
        Reply(Fd, "425 use PASV first");
      } else {
        Reply(Fd, "150 opening binary data connection");
        int Data = AcceptWithin(Passive);
        if (Data >= 0) {
          send(Data, F.Content.data(), F.Content.size(), MSG_NOSIGNAL);
          close(Data);
        }
        close(Passive);
        Passive = -1;
        Reply(Fd, "226 transfer complete");
      }
    } else if (Cmd == "QUIT") {
      Reply(Fd, "221 bye");
      break;
    } else {
      Reply(Fd, "502 not implemented");
    }
  }
  if (Passive >= 0) close(Passive);
}
