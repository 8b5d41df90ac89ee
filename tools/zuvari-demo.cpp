// Starts the library as a host does (memory hooks over malloc, then
// pre-initialisation) and prints what it offers.
#include <cstdio>
#include <cstdlib>

#include "zuvari/Zuvari.h"

namespace {
void* HostMalloc(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void HostFree(void* block, void*) { std::free(block); }
}  // namespace

int main() {
  _t_ZuMemObj hooks = {HostMalloc, HostFree, nullptr};
  ZuvariPreInitialize(&hooks);

  uint32_t v = ZuGetVersion();
  std::printf("Zuvari %u.%u.%u\n", v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  std::printf("font context: %s\n", ZuvariFontContext() ? "set" : "none");

  DeleteZuMem();
  return 0;
}
