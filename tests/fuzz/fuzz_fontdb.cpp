// Fuzz target: the font database's text format, read from its two files
// (the user file and the main file, each any bytes) or from the built-in
// database (any zlib data, any stated length), through the exported
// singleton. Every name the text quotes is then looked up.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "FuzzInput.h"
#include "fonts/ZuFontDatabaseImpl.h"
#include "zuvari/ZuFontDatabase.h"
#include "zuvari/ZuString.h"
#include "zuvari/ZuTranslator.h"

namespace {

// A file in memory that the database opens by path.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fFd(memfd_create(name, 0)) {
    if (fFd >= 0) fPath = "/proc/self/fd/" + std::to_string(fFd);
  }
  ~MemoryFile() {
    if (fFd >= 0) close(fFd);
  }
  bool Set(const uint8_t* bytes, size_t n) {
    if (fFd < 0 || ftruncate(fFd, 0) != 0) return false;
    return pwrite(fFd, bytes, n, 0) == ssize_t(n);
  }
  ZuPath Path() const { return ZuPath(ZuString(fPath.c_str(), kZuCodePageUTF8)); }

 private:
  int fFd;
  std::string fPath;
};

// Names between double quotes, as the lines quote them.
std::vector<std::string> QuotedNames(const uint8_t* text, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n && names.size() < 64; ++i) {
    if (text[i] != '"') continue;
    size_t j = i + 1;
    while (j < n && text[j] != '"' && text[j] != '\n' && text[j] != '\r') ++j;
    if (j < n && text[j] == '"') names.emplace_back(reinterpret_cast<const char*>(text) + i + 1, j - i - 1);
    i = j;
  }
  return names;
}

void LookUp(IZuFontDatabase* db, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (short platform : {kZuPlatformWindows, kZuPlatformMacintosh, kZuPlatformRuntime}) {
      ZuFontRec* rec = db->GetEntry(name.c_str(), platform);
      if (!rec) continue;
      ZU_FUZZ_CHECK(rec->GetPlatform() == platform);
      ZU_FUZZ_CHECK(std::strcmp(name.c_str(), rec->GetName()) == 0);
      if (const char* c = rec->GetComplementaryFont()) ZU_FUZZ_CHECK(std::strlen(c) < 64);
      if (const char* s = rec->GetSubstituteFont()) ZU_FUZZ_CHECK(std::strlen(s) < 64);
    }
  }
  for (short script = -1; script < 90; ++script) ZU_FUZZ_CHECK(db->GetDefault(script) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  static MemoryFile mainFile("zuvari-fuzz-main"), userFile("zuvari-fuzz-user");
  zufuzz::Input in(data, size);
  const int mode = in.U8();
  size_t userSize = 0, mainSize = 0;
  const uint8_t* user = (mode & 2) ? in.Block(&userSize) : nullptr;
  const uint8_t* main = in.Rest(&mainSize);
  if (user && !userFile.Set(user, userSize)) return 0;

  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
  if (!db) return 0;
  ZuPath userPath = userFile.Path();
  std::vector<unsigned char> zipped;
  const ZuBuiltInFontDB saved = gZuBuiltInFontDB;
  if (mode & 1) {
    // The built-in form: the text compressed, or the bytes as they are
    // taken for zlib data; the stated length right or off by a little.
    if (mode & 4) {
      zipped.assign(main, main + mainSize);
    } else {
      uLongf n = compressBound(uLong(mainSize));
      zipped.resize(n);
      if (compress2(zipped.data(), &n, main, uLong(mainSize), 1) != Z_OK) return 0;
      zipped.resize(n);
    }
    zipped.shrink_to_fit();
    const int length = int(mainSize) + ((mode & 8) ? (mode >> 4) % 5 - 2 : 0);
    gZuBuiltInFontDB = {zipped.data(), unsigned(zipped.size()), unsigned(length > 0 ? length : 0)};
    ZuPath builtIn;  // empty: the built-in database
    db->SetDBPaths(&builtIn, user ? &userPath : nullptr);
  } else {
    if (!mainFile.Set(main, mainSize)) return 0;
    ZuPath mainPath = mainFile.Path();
    db->SetDBPaths(&mainPath, user ? &userPath : nullptr);
  }
  std::vector<std::string> names = QuotedNames(main, mainSize);
  if (user) {
    std::vector<std::string> more = QuotedNames(user, userSize);
    names.insert(names.end(), more.begin(), more.end());
  }
  names.push_back("");
  LookUp(db, names);
  IZuFontDatabase::ReleaseZuFontDatabase();
  gZuBuiltInFontDB = saved;
  return 0;
}
