// Loads the shared library the way a host does and checks what it exposes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "zuvari/ZuCalyra.h"
#include "zuvari/Zuvari.h"

namespace {
// Looks at the library from a host's side in three ways: direct calls check start-up, sizes and
// constants, dlopen and dlsym look names up in the built library, and a byte search reads the
// texts stored in the file. Each test that looks up symbols opens its own Library, which closes
// the handle when the test ends. The hooks HostMalloc and HostFree go to ZuvariPreInitialize
// before the first ZuMalloc. HostMalloc raises a size of zero to one, since malloc(0) may return
// null and that would look like a failed allocation.
void* HostMalloc(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void HostFree(void* block, void*) { std::free(block); }

// RTLD_NOW resolves every function reference at load, so an unresolved one shows as a null handle
// instead of failing at a later call. RTLD_LOCAL keeps the names out of the global scope, so
// lookups go through fHandle. The destructor skips the handle of a failed load.
struct Library {
  void* fHandle = dlopen(ZU_SHARED_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (fHandle) dlclose(fHandle);
  }
};
}  // namespace

TEST(Exports, HostStartsTheLibrary) {
  // Asked ahead of ZuvariPreInitialize, so the answer must not depend on installed hooks.
  EXPECT_EQ(ZuGetVersion(), 0x00030100u) << "before any other call";
  _t_ZuMemObj hooks = {HostMalloc, HostFree, nullptr};
  ZuvariPreInitialize(&hooks);
  void* block = ZuMalloc(10);
  EXPECT_NE(block, nullptr);
  // The block goes back through ZuFree while the hooks are still installed; DeleteZuMem comes
  // last.
  ZuFree(block);
  // Pre-initialisation alone makes no font context.
  EXPECT_EQ(ZuvariFontContext(), nullptr);
  DeleteZuMem();
}

TEST(Exports, OnlyTheExportedInterfaceIsVisible) {
  Library lib;
  // The test has to stop here on a failed load: with glibc a null handle means the default search
  // scope, and dlsym could then find names outside this library.
  ASSERT_NE(lib.fHandle, nullptr) << dlerror();
  // Functions are looked up by mangled name, which encodes the parameters: 12 is the length of
  // ZuGetVersion and the final v means it takes none. Global variables such as gZuMemObj keep
  // their plain names.
  EXPECT_NE(dlsym(lib.fHandle, "_Z12ZuGetVersionv"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "gZuMemObj"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "g_OKAFuncPtrs"), nullptr);
  EXPECT_NE(dlsym(lib.fHandle, "zus_buildversion"), nullptr);
  // A library-internal function with external linkage stays hidden.
  EXPECT_EQ(dlsym(lib.fHandle, "_Z16ZuHooksInstalledv"), nullptr);
}

// The composer's interface, its style callbacks and the default
// justification parameters are exported; the composer object is not.
TEST(Exports, TheComposerInterface) {
  Library lib;
  ASSERT_NE(lib.fHandle, nullptr) << dlerror();
  // _ZTI names a class's type information and _ZTV its virtual table; a host that derives from
  // these classes may need both from the library.
  for (const char* symbol :
       {"_ZTI9IZuCalyra", "_ZTV9IZuCalyra", "_ZTI24CalyraStyleClientControl",
        "_ZTV24CalyraStyleClientControl", "kZuDefaultJustificationParams"})
    EXPECT_NE(dlsym(lib.fHandle, symbol), nullptr) << symbol;
  for (const char* symbol : {"_ZN10CalyraImplC1Ev", "_ZTI10CalyraImpl",
                             "_ZTI8ZuScript", "_ZTI14ZuScriptServer"})
    EXPECT_EQ(dlsym(lib.fHandle, symbol), nullptr) << symbol;
  // A host compiles these sizes and values into its own code, so a changed field or constant here
  // breaks hosts that are already built.
  EXPECT_FLOAT_EQ(kZuDefaultJustificationParams.fMaxWordSpacing, 1.33f);
  EXPECT_EQ(sizeof(ZuJustificationParams), 48u);
  EXPECT_EQ(sizeof(CalyraOutputRun), 32u);
  EXPECT_EQ(kZuAttrClassStyle, 0x5A555320);
  EXPECT_EQ(kZuAttrDigitSet, 0x64696773);
  EXPECT_EQ(kZuAttrEngineVariant, 0x70766172);
}

namespace {
// A host's style client: every entry answers its empty value.
class HostStyles : public CalyraStyleClientControl {
 public:
  // Because of override, a callback whose signature changes in the header stops this class from
  // compiling. A new pure callback would leave it abstract, and the test below could not create
  // it.
  bool StylesMatchForOutput(void*, void*) override { return true; }
  bool StylesMatchForShaping(void*, void*) override { return true; }
  bool StylesAllowKerning(void*, void*) override { return true; }
  // With a null font the two float outputs stay as the caller set them.
  ZuFontDict* GetStyleFont(void*, float&, float&) override { return nullptr; }
  ZuFontDict* GetStyleComplementaryFont(void*, float&, float&) override {
    return nullptr;
  }
  unsigned short GetStyleLanguage(void*) override { return 0; }
  int GetStyleFeatureCount(void*) override { return 0; }
  // Nothing is written because GetStyleFeatureCount answers 0, which leaves no valid index to ask
  // for.
  void GetStyleFeature(void*, int, int&, int&) override {}
  float GetStyleTracking(void*) override { return 0; }
  bool UseFontKerning(void*, ZuFontDict*) override { return false; }
  bool GetPairKerning(void*, int, void*, int, bool, float&, float&, ZuFontDict*,
                      ZuFontDict*) override {
    return false;
  }
  int GetStyleDiacPosPolicy(void*) override { return 0; }
  bool IsStyleMirroring(void*) override { return false; }
  ZuDigitSet GetStyleDigitSubstitution(void*) override { return kZuDigitsDefault; }
  bool AreStyleLigaturesEnabled(void*) override { return false; }
  bool AreStyleKashidasEnabled(void*) override { return false; }
  int GetStyleCapitalization(void*) override { return 0; }
  int GetStyleBaselinePosition(void*) override { return 0; }
  void GetStyleDiacUserOffsets(void*, float&, float&) override {}
  CalyraExceptionKind GetCharException(void*, unsigned int, int&, float&) override {
    return kCalyraExceptionNone;
  }
  int GetAutoText(void*, int, unsigned int*, int) override { return 0; }
  float GetExceptionWidth(void*, int) override { return 0; }
  float GetLeftOpticalMargin(void*, int) override { return 0; }
  float GetRightOpticalMargin(void*, int) override { return 0; }
  float GetStyleSkew(void*) override { return 0; }
  bool GetAttributeValue(int, int, void*, void*, int) override { return false; }
};
}  // namespace

TEST(Exports, AHostImplementsTheStyleCallbacks) {
  HostStyles styles;
  // Calling through the base pointer goes by the virtual table, the way the library reaches a
  // host's client.
  CalyraStyleClientControl* client = &styles;
  EXPECT_TRUE(client->StylesMatchForOutput(nullptr, nullptr));
}

TEST(Exports, BuildIdentityTextsAreInTheFile) {
  std::ifstream in(ZU_SHARED_LIBRARY_PATH, std::ios::binary);
  ASSERT_TRUE(in);
  // The whole file is read as raw bytes. std::string keeps embedded zero bytes, so find searches
  // past them to the end.
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("BuildVersion:102.7893"), std::string::npos);
  EXPECT_NE(bytes.find("FileVersion : 3.1.0"), std::string::npos);
  // Only the label is checked, because the date after it changes from build to build.
  EXPECT_NE(bytes.find("BuildDate:"), std::string::npos);
}

// The keyboard manager's table of virtual operations, slot by slot, as a
// derived manager in the host sees it: the destructor pair, then the
// operations in their documented order.
TEST(Exports, KeyboardManagerSlotsInOrder) {
  Library lib;
  ASSERT_NE(lib.fHandle, nullptr) << dlerror();
  const char* const slots[] = {
      "_ZN13ZuKeyboardMgrD1Ev",
      "_ZN13ZuKeyboardMgrD0Ev",
      "_ZN13ZuKeyboardMgr18GetCurrentKeyboardEv",
      "_ZN13ZuKeyboardMgr18SetCurrentKeyboardEPv",
      "_ZN13ZuKeyboardMgr24GetCurrentKeyboardScriptEv",
      "_ZN13ZuKeyboardMgr26GetCurrentKeyboardCodepageEv",
      "_ZN13ZuKeyboardMgr24GetPrefKeyboardForScriptEs",
      "_ZN13ZuKeyboardMgr24SetCurrentKeyboardScriptEs",
      "_ZN13ZuKeyboardMgr20IsCurrentKeyboardRTLEv",
      "_ZN13ZuKeyboardMgr8FaceUsedEP10ZuFontDictt",
      "_ZN13ZuKeyboardMgr14ResetPrefFacesEv",
      "_ZN13ZuKeyboardMgr26GetCurrentKeyboardPrefFaceEv",
      "_ZN13ZuKeyboardMgr30GetCurrentKeyboardPrefLanguageEv",
      "_ZN13ZuKeyboardMgr38GetCurrentKeyboardCompatibleFaceByEnumEv",
      "_ZN13ZuKeyboardMgr27SetScriptCompatibleKeyboardEP10ZuFontDict",
      "_ZN13ZuKeyboardMgr25TranslateKBInputToUnicodeEcP10ZuFontDictRb",
      "_ZN13ZuKeyboardMgr13CheckLanguageEtb",
      "_ZN13ZuKeyboardMgr9CheckFontEP10ZuFontDictb",
      "_ZN13ZuKeyboardMgr16IsMonoscriptFontEP10ZuFontDict",
      "_ZN13ZuKeyboardMgr22GetLastKeyboardForFaceEP10ZuFontDict",
      "_ZN13ZuKeyboardMgr22GetLastKeyboardForLangEt",
      "_ZN13ZuKeyboardMgr22GetDefaultPrefsForFaceEs",
      "_ZN13ZuKeyboardMgr11FaceChangedEv",
      "_ZN13ZuKeyboardMgr11LangChangedEv",
      "_ZN13ZuKeyboardMgr15KeyboardChangedEv",
      "_ZN13ZuKeyboardMgr16SelectionChangedEv",
      "_ZN13ZuKeyboardMgr12SynchronizedEv",
      "_ZN13ZuKeyboardMgr17GetLastChangeTypeEv",
      "_ZN13ZuKeyboardMgr21GetLastKeyboardForDirEb",
  };
  // The table after its offset-to-top and type-information words.
  auto* table = static_cast<void* const*>(dlsym(lib.fHandle, "_ZTV13ZuKeyboardMgr"));
  // The words are read straight from the loaded table, so a null pointer must end the test here.
  ASSERT_NE(table, nullptr);
  for (size_t i = 0; i < std::size(slots); ++i) {
    void* op = dlsym(lib.fHandle, slots[i]);
    // Without this check a missing symbol could match a null table entry and pass.
    ASSERT_NE(op, nullptr) << slots[i];
    // Slot 0 sits at table[2], after the two leading words; GetCurrentKeyboard, at i = 2, must
    // therefore be table[4]. An operation inserted or moved shifts the ones behind it, and a host
    // built against the old order would call the wrong function.
    EXPECT_EQ(table[2 + i], op) << "slot " << i << " " << slots[i];
  }
  // The lifecycle, the catalogue and the encoding map are there too.
  for (const char* name : {"_ZN13ZuKeyboardMgr16GetZuKeyboardMgrEv",
                           "_ZN13ZuKeyboardMgr20ReleaseZuKeyboardMgrEv",
                           "_ZN13ZuKeyboardMgr4InitEP18IZuMultiProcessing",
                           "gZuEncodingInfos", "_ZN20ZuEncodingEnumerator7GetNextEv",
                           "_ZN20ZuEncodingEnumerator12GetIthRecordEi",
                           "_ZN13ZuEncodingMap7SetUTF8EPKci", "_ZN13ZuEncodingMap8SetUTF16EPKti",
                           "_ZN13ZuEncodingMap8SetUTF32EPKji",
                           "_ZN13ZuEncodingMap18CompressUTFMappingEv"})
    EXPECT_NE(dlsym(lib.fHandle, name), nullptr) << name;
}
