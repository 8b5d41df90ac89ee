// File-system paths held as strings with '/' separators.
#include <sys/stat.h>
#include <sys/types.h>

#include "zuvari/ZuString.h"
#include "zuvari/ZuVector.h"

namespace {

constexpr unsigned int kSeparator = '/';

// Directories get read, write and search for owner and group.
constexpr mode_t kDirectoryMode = S_ISUID | S_IRWXU | S_IRWXG;

bool EndsWithSeparator(const ZuString& s) {
  int n = 0;
  const unsigned int* p = s.GetConstUTF32Ptr(&n);
  return p && n > 0 && p[n - 1] == kSeparator;
}

}  // namespace

ZuPath::ZuPath(const ZuPath& other) : fPath(other.fPath) {}
ZuPath::ZuPath(const ZuString& text) : fPath(text) {}
ZuPath::~ZuPath() = default;

ZuPath& ZuPath::operator=(const ZuPath& other) {
  fPath = other.fPath;
  return *this;
}

bool ZuPath::Exists() const {
  if (fPath.IsEmpty()) return false;
  const char* utf8 = fPath.GetConstUTF8Ptr(nullptr);
  struct stat info;
  return utf8 && utf8[0] && stat(utf8, &info) == 0;
}

bool ZuPath::IsDirectory() const {
  if (fPath.IsEmpty()) return false;
  const char* utf8 = fPath.GetConstUTF8Ptr(nullptr);
  struct stat info;
  return utf8 && utf8[0] && stat(utf8, &info) == 0 && S_ISDIR(info.st_mode);
}

void ZuPath::AppendSegment(const ZuString& segment) {
  if (!EndsWithSeparator(fPath)) {
    const unsigned int sep = kSeparator;
    fPath.Append(&sep, 1);
  }
  fPath.Append(segment);
}

void ZuPath::RemoveLastSegment(ZuString* removed) {
  int length = 0;
  const unsigned int* p = fPath.GetConstUTF32Ptr(&length);
  if (!p || length == 0) {
    if (removed) removed->DeleteInternalStorage();
    return;
  }
  int trailing = p[length - 1] == kSeparator ? 1 : 0;
  int n = length;
  while (n > 0 && p[n - 1] == kSeparator) --n;
  while (n > 0 && p[n - 1] != kSeparator) --n;
  if (removed) removed->Assign(p + n, length - trailing - n);
  // Keep the first n code points (Assign copies before it frees).
  fPath.Assign(p, n);
}

bool ZuPath::MakeDirectory(const ZuString& segment, bool keep) {
  ZuString before(fPath);
  AppendSegment(segment);
  const char* utf8 = fPath.GetConstUTF8Ptr(nullptr);
  bool made = utf8 && utf8[0] && mkdir(utf8, kDirectoryMode) == 0;
  if (!(made && keep)) fPath = before;
  return made;
}

bool ZuPath::EnsurePathExists() const {
  if (fPath.IsEmpty()) return false;
  ZuPath walk(*this);
  ZuVector<ZuString*> missing;
  bool ok = true;
  while (!walk.Exists()) {
    // A relative path none of whose ancestors exists.
    if (walk.fPath.IsEmpty()) {
      ok = false;
      break;
    }
    ZuString* segment = new ZuString;
    if (!segment || missing.Insert(segment, 0) != 0) {
      delete segment;
      ok = false;
      break;
    }
    walk.RemoveLastSegment(segment);
  }
  for (int i = 0; i < missing.Size(); ++i) {
    if (ok && !missing[i]->IsEmpty() && !walk.MakeDirectory(*missing[i], true))
      ok = false;
    delete missing[i];
  }
  return ok;
}

FILE* ZuPath::unicodefopen(const ZuString& mode) {
  if (fPath.IsEmpty()) return nullptr;
  ZuString modeCopy(mode);
  const char* utf8 = fPath.GetConstUTF8Ptr(nullptr);
  const char* utf8Mode = modeCopy.GetConstUTF8Ptr(nullptr);
  if (!utf8 || !utf8[0] || !utf8Mode || !utf8Mode[0]) return nullptr;
  return fopen(utf8, utf8Mode);
}
