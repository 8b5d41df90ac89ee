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
    const int length = fPath.GetCharLength();
    fPath.Append(&sep, 1);
    // Out of memory: without its separator the segment would run into the
    // last one.
    if (fPath.GetCharLength() == length) return;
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
  // The new directory's path is built in a copy, so that running out of
  // memory can neither make a directory elsewhere nor cost this path its
  // text.
  const int length = GetLength();
  const int added =
      (EndsWithSeparator(fPath) ? 0 : 1) + segment.GetCharLength();
  ZuPath target(*this);
  target.AppendSegment(segment);
  if (target.GetLength() != length + added) return false;
  const char* utf8 = target.fPath.GetConstUTF8Ptr(nullptr);
  if (!utf8 || !utf8[0] || mkdir(utf8, kDirectoryMode) != 0) return false;
  if (!keep) return true;
  // Append leaves the text as it was when it cannot grow it; then the path
  // does not name the new directory, and saying so keeps a caller from
  // making the next one in the wrong place.
  fPath.Append(target.fPath.GetConstUTF32Ptr(nullptr) + length, added);
  return GetLength() == length + added;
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
    // A segment is never empty unless memory ran out while it was taken
    // off; skipping it would make the rest of the path in the wrong place.
    if (ok && (missing[i]->IsEmpty() || !walk.MakeDirectory(*missing[i], true)))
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
