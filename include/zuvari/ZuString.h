// Strings of code points with cached conversions, file-system paths, and an
// ASCII case-insensitive comparison.
#pragma once

#include <cstdio>

#include "zuvari/ZuMem.h"

// Text held as 32-bit code points, converted on request to an 8-bit code
// page, UTF-8 or UTF-16 through the library's translators. The last
// conversion of each kind (8-bit or UTF-8, and UTF-16) stays in a cache the
// string owns: a pointer a getter returns is valid until the next call of
// the same getter or the string's destruction. Allocation failures leave the
// string empty (Assign) or unchanged (Append); a failed conversion produces
// nothing (count 0).
class ZU_EXPORT ZuString : public ZuClass {
 public:
  ZuString() = default;
  ZuString(const ZuString& other);
  ZuString(const unsigned int* text);             // zero-terminated
  ZuString(const unsigned int* text, int count);
  ZuString(const unsigned short* units);          // zero-terminated UTF-16
  ZuString(const unsigned short* units, int count);
  ZuString(const char* bytes, int codePage);      // NUL-terminated
  ZuString(const char* bytes, int count, int codePage);
  ~ZuString();

  ZuString& operator=(const ZuString& other);

  void Assign(const unsigned int* text, int count);
  void Assign(const unsigned int* text);
  void Assign(const ZuString& other);
  // Bytes in a code page; the string always holds the whole translation.
  void Assign(const char* bytes, int count, int codePage);
  void Assign(const char* bytes, int codePage);
  // UTF-16 units in the machine's byte order.
  void Assign(const unsigned short* units, int count);
  void Assign(const unsigned short* units);

  void Append(const unsigned int* text, int count);
  void Append(const ZuString& other);
  void Append(const unsigned int* text);

  // Frees the code points (the caches stay).
  void DeleteInternalStorage();

  int GetCharLength() const { return fLength; }
  bool IsEmpty() const { return fLength == 0; }

  // The code points (zero-terminated), null when there are none.
  const unsigned int* GetConstUTF32Ptr(int* length) const;
  // Copies min(count, length) code points, no terminator; count becomes
  // that number.
  void GetStringAsUTF32(unsigned int* out, int& count) const;

  // bytes: capacity in, produced bytes out (0 when the conversion failed,
  // also when the buffer was too small). Unmappable characters become "?";
  // CR and LF stay as they are.
  void GetString8BitEncoded(char* out, int& bytes, int codePage);
  void GetStringAsUTF8(char* out, int& bytes);
  // units: capacity in, produced units out; machine byte order.
  void GetStringAsUTF16(unsigned short* out, int& units);

  // The cached conversions, terminated; the count (without the terminator)
  // goes through the pointer when it is not null. Null only when memory runs
  // out.
  char* GetConst8BitEncodedPtr(int codePage, int* bytes);
  char* GetConstUTF8Ptr(int* bytes);
  unsigned short* GetConstUTF16Ptr(int* units);

  bool EndsWith(const unsigned int* text, int count) const;
  bool EndsWith(const unsigned int* text) const;
  bool EndsWith(const ZuString& other) const;

  // Code-point order like a comparison of zero-terminated arrays: the
  // (wrapping) difference of the first differing code points, 0 when equal.
  int BinaryCompare(const ZuString& other) const;
  bool operator==(const ZuString& other) const {
    return BinaryCompare(other) == 0;
  }

 private:
  bool Ensure8BitCache(std::size_t bytes);
  bool EnsureUTF16Cache(std::size_t bytes);

  unsigned int* fUTF32 = nullptr;   // fLength code points and a zero
  char* f8Bit = nullptr;            // last 8-bit or UTF-8 conversion
  unsigned short* fUTF16 = nullptr; // last UTF-16 conversion
  int fLength = 0;
  int fUTF32Capacity = 0;           // bytes, each
  int f8BitCapacity = 0;
  int fUTF16Capacity = 0;
};

// ASCII case-insensitive comparison of byte strings (A-Z fold to a-z):
// the difference of the first differing folded bytes, 0 when equal.
ZU_EXPORT int Zu_stricmp(const char* a, const char* b);

// A file-system path with '/' separators. The platform's calls get its
// UTF-8 form.
class ZU_EXPORT ZuPath : public ZuClass {
 public:
  ZuPath() = default;
  ZuPath(const ZuPath& other);
  ZuPath(const ZuString& text);
  ~ZuPath();
  ZuPath& operator=(const ZuPath& other);

  bool Exists() const;
  bool IsDirectory() const;
  int GetLength() const { return fPath.GetCharLength(); }
  ZuString GetPath() const { return fPath; }

  // Adds '/' unless the text ends with one (an empty path so gets a
  // leading '/'), then the segment.
  void AppendSegment(const ZuString& segment);
  // Drops the last segment and the separators after it, keeping the
  // separator before it ("/usr/local" becomes "/usr/", giving "local").
  void RemoveLastSegment(ZuString* removed);
  // Creates the directory path/segment. With keep and success the path
  // keeps the segment; otherwise it is left as it was. False also when
  // memory runs out (with keep, possibly after the directory was made).
  bool MakeDirectory(const ZuString& segment, bool keep);
  // Creates every missing directory of the path. False when one cannot be
  // made, or when no ancestor of a relative path exists.
  bool EnsurePathExists() const;
  // fopen of the path with the mode; null for an empty path.
  FILE* unicodefopen(const ZuString& mode);

 private:
  mutable ZuString fPath;
};
