// Loads the shared library the way a host does and checks what it exposes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "zuvari/Zuvari.h"

namespace {
void* HostMalloc(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void HostFree(void* block, void*) { std::free(block); }

struct Library {
  void* fHandle = dlopen(ZU_SHARED_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (fHandle) dlclose(fHandle);
  }
};
}  // namespace

TEST(Exports, HostStartsTheLibrary) {
  EXPECT_EQ(ZuGetVersion(), 0x00030100u) << "before any other call";
  _t_ZuMemObj hooks = {HostMalloc, HostFree, nullptr};
  ZuvariPreInitialize(&hooks);
  void* block = ZuMalloc(10);
  EXPECT_NE(block, nullptr);
  ZuFree(block);
  EXPECT_EQ(ZuvariFontContext(), nullptr);
  DeleteZuMem();
}

TEST(Exports, OnlyTheExportedInterfaceIsVisible) {
  Library lib;
  ASSERT_NE(lib.fHandle, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib.fHandle, "_Z12ZuGetVersionv"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "gZuMemObj"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "g_OKAFuncPtrs"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "zus_buildversion"), nullptr);
  // A library-internal function with external linkage stays hidden.
  EXPECT_EQ(dlsym(lib.fHandle, "_Z16ZuHooksInstalledv"), nullptr);
}

TEST(Exports, BuildIdentityTextsAreInTheFile) {
  std::ifstream in(ZU_SHARED_LIBRARY_PATH, std::ios::binary);
  ASSERT_TRUE(in);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("BuildVersion:102.7893"), std::string::npos);
  EXPECT_NE(bytes.find("FileVersion : 3.1.0"), std::string::npos);
  EXPECT_NE(bytes.find("BuildDate:"), std::string::npos);
}
