// The scripted loopback server of the internet tests, shared with the benchmarks.
#include "../../tests/internet/TestHttpServer.cpp"
