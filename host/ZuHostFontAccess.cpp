/*
 * Serves font queries from a collection that AddPath fills: fFonts owns the faces, fFamilies
 * groups them by family name, and fKnown holds their addresses, which double as the font handles.
 * Calls that take a font handle look it up in fKnown before using it. Instances, transcoders,
 * family lists and families are heap records handed out as opaque handles; the caller gives each
 * back to its dispose call, and they point at fonts this object owns, so they must not be used
 * after it is gone. Text conversion goes through iconv, except that byte-mapped fonts use their
 * own byte table and symbol text is converted by hand.
 */
#include "ZuHostFontAccess.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ZuHostArabicEngine.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace zuhost {

namespace {

// The host's own records behind the opaque handles; the library only passes
// the handles back.
struct Instance {
  // Borrowed from the collection, so disposing of the instance leaves the font loaded.
  FontFile* font;
  float matrix[6];
};
// A snapshot of the families at the time of the call: families added later do not appear in it.
// The pointers are untyped because Family is a private type of HostFontAccess.
struct FamilyListRec {
  std::vector<const void*> families;
};
// Holds its own copy of the family's font list, so adding fonts later does not change the count or
// order seen through an open handle.
struct FamilyRec {
  std::vector<FontFile*> fonts;
};
// A null pointer to an Encoding is also meaningful: EncodingName and IsUnicode read it as Unicode.
struct Encoding {
  int kind;             // 0, 1, 3: the font's own bytes; 13 Unicode; -1 a code page
  ZuCodePage codePage;  // for kind -1
  bool owned;           // made by ZuNewCodePageEncoding
};
// The target is held by value, so the encoding handle given to ZuNewTranscoder may be disposed of
// before the transcoder.
struct Transcoder {
  FontFile* font;
  Encoding target;
};

// The casts are unchecked, so a handle must come back as the same type that Handle made it from;
// passing another kind of handle would reinterpret unrelated memory.
Instance* Rec(ZuFontInstance* h) { return reinterpret_cast<Instance*>(h); }
FamilyListRec* Rec(ZuFamilyList* h) { return reinterpret_cast<FamilyListRec*>(h); }
FamilyRec* Rec(ZuFamily* h) { return reinterpret_cast<FamilyRec*>(h); }
Encoding* Rec(ZuEncoding* h) { return reinterpret_cast<Encoding*>(h); }
Transcoder* Rec(ZuTranscoder* h) { return reinterpret_cast<Transcoder*>(h); }
template <class H, class R> H* Handle(R* r) { return reinterpret_cast<H*>(r); }

// Shared by all HostFontAccess objects and never freed: owned is false, which makes
// ZuDisposeEncoding leave them alone.
Encoding gKind0{0, 0, false}, gKind1{1, 0, false}, gKind3{3, 0, false},
    gUnicode{kZuUnicodeEncodingKind, 0, false};

// Copies the whole name or nothing, leaving the buffer untouched on failure. The size includes the
// terminating NUL, so "Arial" needs 6 bytes; an empty name counts as a failure.
bool CopyName(const std::string& name, char* buffer, int size) {
  if (!buffer || size <= 0 || name.empty() || name.size() + 1 > size_t(size)) return false;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return true;
}

bool IsSymbolChar(uint32_t c) { return c >= 0xF000 && c <= 0xF0FF; }

// The iconv name of an encoding as seen from a font: Unicode is UTF-16 in
// memory order, the font's own bytes are its first code page (Windows Latin
// when it names none).
std::string EncodingName(const Encoding* e, const FontFile* font) {
  if (!e || e->kind == kZuUnicodeEncodingKind) return "UTF-16LE";
  // May be empty for a code page the host has no name for; ZuNewTranscoder relies on that to
  // refuse the encoding.
  if (e->kind == -1) return HostFontAccess::IconvName(e->codePage);
  // A Macintosh-only font's bytes are Macintosh Roman text, as its cmap.
  if (font && font->MacintoshOnly() && font->CodePages().empty()) return "MACINTOSH";
  if (font && !font->CodePages().empty()) {
    std::string n = HostFontAccess::IconvName(font->CodePages()[0]);
    if (!n.empty()) return n;
  }
  return "CP1252";
}

// Must agree with EncodingName, which also takes null for Unicode; the unit size and the
// replacement character in ZuTranscode depend on this answer.
bool IsUnicode(const Encoding* e) { return !e || e->kind == kZuUnicodeEncodingKind; }

// Whether the encoding is the font's own bytes (kinds 0, 1 and 3).
bool IsFontBytes(const Encoding* e) { return e && (e->kind == 0 || e->kind == 1 || e->kind == 3); }

// Transcoding between UTF-16 and the bytes of a symbol font, which stand
// for U+F000 + byte: code points below U+0100 stand for their byte too.
// Answers as ZuTranscode does.
int TranscodeSymbolBytes(bool toUnicode, const uint8_t* src, int* sourceBytes, uint8_t* dst,
                         int capacity, int* written) {
  int in = 0, out = 0, result = 0;
  const int n = *sourceBytes;
  while (in < n) {
    if (toUnicode) {
      // Room is checked before anything is consumed, so on a full buffer the count read ends
      // exactly before the first unconverted character and the caller can resume there.
      if (out + 2 > capacity) { result = kHostPartial; break; }
      unsigned u = 0xF000 + src[in];
      // Low byte first, to match UTF-16LE: byte 0x41 becomes U+F041, stored as 41 F0.
      dst[out] = uint8_t(u & 0xFF);
      dst[out + 1] = uint8_t(u >> 8);
      out += 2;
      in += 1;
    } else {
      if (in + 2 > n) break;  // half a unit stays unread
      if (out + 1 > capacity) { result = kHostPartial; break; }
      unsigned u = unsigned(src[in]) | unsigned(src[in + 1]) << 8;
      int used = 2;
      // A complete surrogate pair is consumed as one character, so D83D DE00 yields a single '?'.
      // A lone surrogate takes only its own two bytes.
      if (u >= 0xD800 && u <= 0xDBFF && in + 4 <= n) {
        unsigned t = unsigned(src[in + 2]) | unsigned(src[in + 3]) << 8;
        if (t >= 0xDC00 && t <= 0xDFFF) used = 4;
      }
      // U+F041 and U+0041 both give byte 0x41; U+0627 is neither in the symbol range nor below
      // U+0100 and gives '?'.
      dst[out++] = u >= 0xF000 && u <= 0xF0FF ? uint8_t(u - 0xF000) : u < 0x100 ? uint8_t(u) : '?';
      in += used;
    }
  }
  *sourceBytes = in;
  *written = out;
  return result;
}

// One character from bytes in an encoding: the code point and the bytes it
// took; false at an incomplete or invalid sequence.
bool DecodeOne(iconv_t cd, const char* in, size_t left, uint32_t* cp, size_t* used) {
  // Offers iconv a prefix that grows from one to four bytes, because a longer input could convert
  // several characters at once and hide where the first ends. In CP932, 82 alone is incomplete,
  // then 82 A0 gives U+3042 with used = 2. The descriptor must have been opened with UTF-32LE as
  // its target, hence the test for exactly four output bytes.
  for (size_t n = 1; n <= left && n <= 4; ++n) {
    char* src = const_cast<char*>(in);
    size_t srcLeft = n;
    char out[8];
    char* dst = out;
    size_t dstLeft = sizeof out;
    // Returns the descriptor to its initial state, so that a failed shorter attempt cannot affect
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != size_t(-1) && srcLeft == 0 && dst - out == 4) {
      *cp = uint32_t(uint8_t(out[0])) | uint32_t(uint8_t(out[1])) << 8 |
            uint32_t(uint8_t(out[2])) << 16 | uint32_t(uint8_t(out[3])) << 24;
      *used = n;
      return true;
    }
    // More bytes cannot repair an invalid sequence; an incomplete one (EINVAL) goes on to the next
    // length.
    if (r == size_t(-1) && errno == EILSEQ) return false;
  }
  return false;
}

}  // namespace

HostFontAccess::HostFontAccess() = default;
HostFontAccess::~HostFontAccess() = default;

std::string HostFontAccess::IconvName(ZuCodePage cp) {
  switch (cp) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    // Macintosh encodings are 10000 plus the script code.
    case 10000: return "MACINTOSH";
    case 10001: return "SHIFT_JIS";
    case 10002: return "BIG5";
    case 10003: return "EUC-KR";
    case 10025: return "GB2312";
    case 10006: return "MAC-GREEK"; 
    case 10007: return "MAC-CYRILLIC";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20866: return "KOI8-R";
    default: break;
  }
  if (cp >= 88591 && cp <= 885916) return "ISO-8859-" + std::to_string(cp - 88590);
  // A name from this range does not promise that iconv knows it, as not every number in it is a
  // real code page. ZuNewCodePageEncoding therefore tries to open the converter.
  if ((cp >= 1250 && cp <= 1258) || cp == 874 || (cp >= 437 && cp <= 869) || cp == 1361)
    return "CP" + std::to_string(cp);
  return std::string();
}

void HostFontAccess::AddFile(const std::string& path, int* added) {
  // A file met twice (listed and inside a listed directory) is read once.
  std::error_code ec;
  // Resolves links and ".." parts, so that different spellings of one file compare equal in
  // fPaths.
  std::string canonical = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) canonical = path;
  // The path is recorded before the file is opened, so a file that yields no font is not tried
  // again either.
  if (!fPaths.insert(canonical).second) return;
  int faces = FontFile::CountFaces(path);
  for (int i = 0; i < faces; ++i) {
    std::unique_ptr<FontFile> f = FontFile::Open(path, i);
    // A face that cannot be opened is skipped without giving up the other faces of the collection.
    if (!f) continue;
    // Taken before the move below empties f. The object itself stays where it is when fFonts
    // grows, so the raw pointers in the families, in fKnown and in callers' handles stay valid.
    FontFile* font = f.get();
    fFonts.push_back(std::move(f));
    fKnown.insert(DictOf(font));
    // Families are matched by exact name and kept in the order first met. Each one is allocated
    // separately, so the pointers in an open FamilyListRec survive growth of fFamilies.
    auto it = std::find_if(fFamilies.begin(), fFamilies.end(),
                           [&](const std::unique_ptr<Family>& fam) { return fam->name == font->FamilyName(); });
    if (it == fFamilies.end()) {
      fFamilies.push_back(std::make_unique<Family>());
      fFamilies.back()->name = font->FamilyName();
      it = fFamilies.end() - 1;
    }
    (*it)->fonts.push_back(font);
    // Counts faces, not files: a collection with four usable faces adds 4.
    ++*added;
  }
}

int HostFontAccess::AddPath(const std::string& path) {
  namespace fs = std::filesystem;
  int added = 0;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<std::string> files;
    // The error_code forms keep the walk from throwing; an error while advancing ends it, and the
    // files gathered so far are still loaded.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      // Lowercased so that ".TTF" matches too. The parameter is unsigned char because tolower is
      // undefined for negative values other than EOF.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc") files.push_back(it->path().string());
    }
    // Directory iteration has no specified order. Sorting makes the load order repeatable, and
    // with it the family order and which font FindFont meets first.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) AddFile(f, &added);
  } else if (fs::is_regular_file(path, ec)) {
    // A file named directly is tried whatever its extension; the extension filter applies to
    // directories only.
    AddFile(path, &added);
  }
  return added;
}

int HostFontAccess::AddPaths(const std::vector<std::string>& paths) {
  int added = 0;
  for (const std::string& p : paths) added += AddPath(p);
  return added;
}

ZuFontDict* HostFontAccess::FindFont(const std::string& name) const {
  // Names must match exactly, and the first font loaded wins when two share a name.
  for (const auto& f : fFonts)
    if (f->FullName() == name || f->PostScriptName() == name) return DictOf(f.get());
  return nullptr;
}

bool HostFontAccess::Has(ZuFontDict* font) const {
  // Compares the address only and does not dereference it, so an unknown handle is refused without
  // being read.
  return font && fKnown.count(font) != 0;
}

ZuFontInstance* HostFontAccess::ZuNewFontInstance(ZuFontDict* font, const float* matrix, int,
                                                  ZuEncoding*, int) {
  if (!Has(font)) return nullptr;
  auto* inst = new Instance{FileOf(font), {1, 0, 0, 1, 0, 0}};
  // The matrix, when given, must have six elements; without one the identity set above stays.
  if (matrix) std::copy(matrix, matrix + 6, inst->matrix);
  return Handle<ZuFontInstance>(inst);
}

// Null is accepted, since deleting a null pointer does nothing.
void HostFontAccess::ZuDisposeFontInstance(ZuFontInstance* instance) { delete Rec(instance); }

// The handles point at static records, so repeated calls give the same handle and none needs to be
// disposed of.
ZuEncoding* HostFontAccess::ZuGetEncoding(int kind) {
  switch (kind) {
    case 0: return Handle<ZuEncoding>(&gKind0);
    case 1: return Handle<ZuEncoding>(&gKind1);
    case 3: return Handle<ZuEncoding>(&gKind3);
    case kZuUnicodeEncodingKind: return Handle<ZuEncoding>(&gUnicode);
    default: return nullptr;
  }
}

// Metrics are in em at unit size: the instance's matrix is the caller's to
// apply.
int HostFontAccess::ZuGetGlyphWidth(ZuFontInstance* handle, int32_t glyph, float* width) {
  Instance* instance = Rec(handle);
  // The range is checked here because AdvanceEm answers 0 for a glyph out of range, which could
  // not be told from a real zero width.
  if (!instance || !width || glyph < 0 || glyph >= instance->font->NumGlyphs()) return kHostBadArgument;
  *width = instance->font->AdvanceEm(glyph);
  return kHostOK;
}

int HostFontAccess::ZuGetGlyphBBox(ZuFontInstance* handle, int32_t glyph, ZuFloatRect* box) {
  Instance* instance = Rec(handle);
  if (!instance || !box) return kHostBadArgument;
  // The box is in em with y growing downwards, as BoxEm gives it. On failure it is set to zero, so
  // a caller that ignores the status still reads defined values.
  if (!instance->font->BoxEm(glyph, &box->fLeft, &box->fTop, &box->fRight, &box->fBottom)) {
    *box = ZuFloatRect{0, 0, 0, 0};
    return kHostBadArgument;
  }
  return kHostOK;
}

int HostFontAccess::ZuApplyOTFeatures(ZuFontInstance* handle, ZuRealGlyphPoint* glyphs, int* count,
                                      int* capacity, _t_ZuOTFeatureInfo* info, float* origin) {
  Instance* instance = Rec(handle);
  if (!instance) return kHostBadArgument;
  // The layout engine's status is returned unchanged, so results here can be layout codes as well
  // as the host's own.
  return instance->font->Layout().Apply(glyphs, count, capacity, info, origin);
}

int HostFontAccess::ZuCharsToGlyphs(ZuFontDict* font, const char* bytes, int n, ZuEncoding* encoding,
                                    int, ZuRealGlyphPoint* out, int* count) {
  // On entry *count is the capacity of out. A caller that only wants the number needed can pass 0
  // there, but with n above 0 it still has to give a non-null out.
  if (!Has(font) || !count || n < 0 || (n > 0 && (!bytes || !out))) return kHostBadArgument;
  FontFile* f = FileOf(font);
  int capacity = *count;
  int produced = 0;
  // The font's own bytes of a symbol or Macintosh-only font go through its
  // cmap one for one.
  if (f->MapsBytes() && (!encoding || IsFontBytes(Rec(encoding)))) {
    // Counting goes on after the buffer is full, so *count reports the size needed: with room for
    // 3 and 5 bytes, 3 glyphs are written, *count becomes 5 and the result is kHostTooSmall.
    for (int i = 0; i < n; ++i) {
      if (produced < capacity) out[produced] = {f->GlyphOfByte(uint8_t(bytes[i])), 0, 0};
      ++produced;
    }
    *count = produced;
    return produced <= capacity ? kHostOK : kHostTooSmall;
  }
  // Without an encoding the bytes are in the font's own encoding.
  iconv_t cd = iconv_open("UTF-32LE", EncodingName(encoding ? Rec(encoding) : &gKind0, f).c_str());
  if (cd == iconv_t(-1)) return kHostBadArgument;
  size_t at = 0;
  while (at < size_t(n)) {
    uint32_t cp = 0;
    size_t used = 1;
    // An undecodable byte stands for the code point of the same value and takes one byte, so the
    // loop advances on every pass.
    if (!DecodeOne(cd, bytes + at, size_t(n) - at, &cp, &used)) cp = uint8_t(bytes[at]), used = 1;
    if (produced < capacity) out[produced] = {f->GlyphOf(cp), 0, 0};
    ++produced;
    at += used;
  }
  iconv_close(cd);
  *count = produced;
  return produced <= capacity ? kHostOK : kHostTooSmall;
}

int HostFontAccess::ZuUnicodeToGlyphs(ZuFontDict* font, const uint32_t* codePoints, int n, ZuEncoding*,
                                      int, int32_t* glyphs, int* count) {
  if (!Has(font) || !count || n < 0 || (n > 0 && (!codePoints || !glyphs))) return kHostBadArgument;
  // Each code point gives exactly one glyph, so the size needed is known beforehand. Unlike
  // ZuCharsToGlyphs, nothing is written when the buffer is too short.
  if (*count < n) {
    *count = n;
    return kHostTooSmall;
  }
  FontFile* f = FileOf(font);
  // The sample Arabic engine names its glyphs by private-use codes.
  bool engine = HostArabicEngine::TakesFont(font);
  for (int i = 0; i < n; ++i) {
    uint32_t c = codePoints[i];
    // With the engine, kEngineGlyphCodeFirst + 5 means glyph 5 directly. A code that would point
    // past the font's last glyph falls through to the cmap like any other character.
    if (engine && c >= kEngineGlyphCodeFirst && c <= kEngineGlyphCodeLast &&
        int(c - kEngineGlyphCodeFirst) < f->NumGlyphs())
      glyphs[i] = int32_t(c - kEngineGlyphCodeFirst);
    else
      glyphs[i] = f->GlyphOf(c);
  }
  *count = n;
  return kHostOK;
}

int HostFontAccess::ZuGlyphToChars(ZuTranscoder* handle, int32_t glyph, char* bytes, int* length, int) {
  Transcoder* tr = Rec(handle);
  // *length is the buffer size on entry and the number of bytes written on return, hence at least
  // 1 is required.
  if (!tr || !bytes || !length || *length <= 0) return kHostBadArgument;
  // Mirrors the byte path of ZuCharsToGlyphs, so that the font's own bytes survive the way to
  // glyphs and back without iconv.
  if (tr->font->MapsBytes() && IsFontBytes(&tr->target)) {
    int b = tr->font->ByteOfGlyph(glyph);
    if (b < 0) {
      *length = 0;
      return kHostNoMapping;
    }
    bytes[0] = char(b);
    *length = 1;
    return kHostOK;
  }
  uint32_t c = tr->font->CharOf(glyph);
  // CharOf answers 0 for a glyph no character maps to, such as one reached only by substitution.
  if (c == 0) {
    *length = 0;
    return kHostNoMapping;
  }
  // iconv has no byte for private-use symbol characters, so U+F041 is written as 0x41. A Unicode
  // target goes on below and keeps U+F041.
  if (IsSymbolChar(c) && !IsUnicode(&tr->target)) {
    bytes[0] = char(c & 0xFF);
    *length = 1;
    return kHostOK;
  }
  iconv_t cd = iconv_open(EncodingName(&tr->target, tr->font).c_str(), "UTF-32LE");
  if (cd == iconv_t(-1)) return kHostBadArgument;
  // The code point in little-endian order, as the UTF-32LE source name promises iconv.
  char in[4] = {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF), char(c >> 24)};
  char* src = in;
  size_t srcLeft = 4;
  char* dst = bytes;
  size_t dstLeft = size_t(*length);
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == size_t(-1)) {
    *length = 0;
    return errno == E2BIG ? kHostTooSmall : kHostNoMapping;
  }
  *length = int(dst - bytes);
  return kHostOK;
}

int HostFontAccess::ZuGetGlyphClasses(ZuFontDict* font, const int32_t* glyphs, int n, uint16_t* classes) {
  if (!Has(font) || n < 0 || (n > 0 && (!glyphs || !classes))) return kHostBadArgument;
  const ot::Layout& l = FileOf(font)->Layout();
  // Without glyph classes the array is left untouched and the status says so, instead of reporting
  // class 0 for every glyph.
  if (!l.HasGlyphClasses()) return kZuOTNoTable;
  for (int i = 0; i < n; ++i) classes[i] = l.GlyphClass(glyphs[i]);
  return kHostOK;
}

ZuFamilyList* HostFontAccess::ZuNewFamilyList() {
  auto* list = new FamilyListRec;
  // The list borrows the families; only the list itself is freed by ZuDisposeFamilyList.
  for (const auto& f : fFamilies) list->families.push_back(f.get());
  return Handle<ZuFamilyList>(list);
}

void HostFontAccess::ZuDisposeFamilyList(ZuFamilyList* list) { delete Rec(list); }

int HostFontAccess::ZuGetNumFamilies(ZuFamilyList* list) { return list ? int(Rec(list)->families.size()) : 0; }

ZuFamily* HostFontAccess::ZuGetNthFamily(ZuFamilyList* handle, int index) {
  FamilyListRec* list = Rec(handle);
  if (!list || index < 0 || size_t(index) >= list->families.size()) return nullptr;
  const Family* fam = static_cast<const Family*>(list->families[size_t(index)]);
  // Each call makes a new record, even for the same index, and each needs its own ZuDisposeFamily.
  return Handle<ZuFamily>(new FamilyRec{fam->fonts});
}

void HostFontAccess::ZuDisposeFamily(ZuFamily* family) { delete Rec(family); }

int HostFontAccess::ZuGetNumFonts(ZuFamily* family) { return family ? int(Rec(family)->fonts.size()) : 0; }

ZuFontDict* HostFontAccess::ZuGetNthFont(ZuFamily* handle, int index) {
  FamilyRec* family = Rec(handle);
  if (!family || index < 0 || size_t(index) >= family->fonts.size()) return nullptr;
  // The font handle belongs to the collection and stays valid after the family handle is disposed
  // of.
  return DictOf(family->fonts[size_t(index)]);
}

bool HostFontAccess::ZuGetFamilyName(ZuFontDict* font, char* buffer, int size) {
  return Has(font) && CopyName(FileOf(font)->FamilyName(), buffer, size);
}
// The font name is the full name, as desktop hosts name fonts ("DejaVu Sans
// Bold"): the font database and the default-font table use such names.
// Fonts without a full name fall back to their PostScript name.
bool HostFontAccess::ZuGetFontName(ZuFontDict* font, char* buffer, int size) {
  if (!Has(font)) return false;
  const std::string& full = FileOf(font)->FullName();
  return CopyName(full.empty() ? FileOf(font)->PostScriptName() : full, buffer,
                  size);
}
bool HostFontAccess::ZuGetFullName(ZuFontDict* font, char* buffer, int size) {
  return Has(font) && CopyName(FileOf(font)->FullName(), buffer, size);
}
bool HostFontAccess::ZuGetStyleName(ZuFontDict* font, char* buffer, int size) {
  return Has(font) && CopyName(FileOf(font)->StyleName(), buffer, size);
}

ZuScriptCode HostFontAccess::ZuGetFontScript(ZuFontDict* font) {
  return Has(font) ? FileOf(font)->Script() : kZuScriptNone;
}

// Windows (1) for fonts with OS/2 code pages or a Windows cmap; Macintosh
// (2) for old fonts that only a Macintosh cmap maps.
int16_t HostFontAccess::ZuGetFontPlatform(ZuFontDict* font) {
  if (!Has(font)) return 0;
  const FontFile* f = FileOf(font);
  return f->CodePages().empty() && f->MacintoshOnly() ? 2 : 1;
}

// The OS/2 code pages, then the Macintosh encodings of the Macintosh cmaps.
int HostFontAccess::ZuGetNumCodePages(ZuFontDict* font) {
  if (!Has(font)) return 0;
  // The two lists are not merged: a font with OS/2 code page bit 29 and a Macintosh Roman cmap
  // counts page 10000 twice.
  return int(FileOf(font)->CodePages().size() + FileOf(font)->MacintoshCodePages().size());
}

ZuCodePage HostFontAccess::ZuGetNthCodePage(ZuFontDict* font, int index) {
  if (!Has(font) || index < 0) return 0;
  const std::vector<int>& pages = FileOf(font)->CodePages();
  const std::vector<int>& mac = FileOf(font)->MacintoshCodePages();
  size_t i = size_t(index);
  // With 3 OS/2 pages and 2 Macintosh ones, index 3 becomes 0 in the second list and index 5 is
  // past its end, giving 0. ZuGetNumCodePages must count the same two lists.
  if (i < pages.size()) return pages[i];
  i -= pages.size();
  return i < mac.size() ? mac[i] : 0;
}

// Glyph 0 is .notdef in every sfnt font, and Load accepts no other kind.
int32_t HostFontAccess::ZuGetNotDefGlyph(ZuFontDict*) { return 0; }

bool HostFontAccess::ZuHasOTFeature(ZuFontDict* font, ZuOTTag feature, const char* script,
                                    const char* language) {
  return Has(font) && FileOf(font)->Layout().HasFeature(feature, script, language);
}

int HostFontAccess::ZuGetOTFeatures(ZuFontDict* font, int, ZuOTTag* tags, int* count, const char* script,
                                    const char* language) {
  if (!Has(font) || !count) return kHostBadArgument;
  std::vector<ZuOTTag> all;
  FileOf(font)->Layout().Features(script, language, &all);
  // A null tags pointer asks only for the number of features.
  if (!tags) {
    *count = int(all.size());
    return kHostOK;
  }
  int room = *count;
  // Fills as many tags as fit, while *count still receives the full number: with room for 2 of 5
  // features, 2 are written, *count is 5 and the result is kHostTooSmall.
  for (int i = 0; i < room && size_t(i) < all.size(); ++i) tags[i] = all[size_t(i)];
  *count = int(all.size());
  return size_t(room) >= all.size() ? kHostOK : kHostTooSmall;
}

int HostFontAccess::ZuGetFontMetrics(ZuFontDict* font, float* ascent, float* descent, float* leading) {
  if (!Has(font) || !ascent || !descent || !leading) return kHostBadArgument;
  FileOf(font)->MetricsEm(ascent, descent, leading);
  return kHostOK;
}

ZuTranscoder* HostFontAccess::ZuNewTranscoder(ZuFontDict* font, ZuEncoding* encoding) {
  if (!Has(font) || !encoding) return nullptr;
  // Refuses an encoding with no iconv name here, so that no transcoder is made for it.
  if (EncodingName(Rec(encoding), FileOf(font)).empty()) return nullptr;
  return Handle<ZuTranscoder>(new Transcoder{FileOf(font), *Rec(encoding)});
}

void HostFontAccess::ZuDisposeTranscoder(ZuTranscoder* tr) { delete Rec(tr); }

int HostFontAccess::ZuTranscode(ZuTranscoder* handle, const void* source, int* sourceBytes,
                                ZuEncoding* sourceHandle, void* destination, int* capacity,
                                int* written, int) {
  Transcoder* tr = Rec(handle);
  Encoding* sourceEncoding = Rec(sourceHandle);
  // Null buffers are allowed where the matching size is 0.
  if (!tr || !sourceBytes || !capacity || !written || *sourceBytes < 0 || *capacity < 0 ||
      (*sourceBytes > 0 && !source) || (*capacity > 0 && !destination))
    return kHostBadArgument;
  // A symbol font's bytes stand for U+F000 + byte, which no iconv knows.
  if (tr->font->IsSymbol() && IsFontBytes(IsUnicode(sourceEncoding) ? &tr->target : sourceEncoding) &&
      IsUnicode(IsUnicode(sourceEncoding) ? sourceEncoding : &tr->target))
    return TranscodeSymbolBytes(IsUnicode(&tr->target), static_cast<const uint8_t*>(source),
                                sourceBytes, static_cast<uint8_t*>(destination), *capacity,
                                written);
  // One side may be the font's own bytes, so both names are looked up with the transcoder's font.
  std::string from = EncodingName(sourceEncoding, tr->font);
  std::string to = EncodingName(&tr->target, tr->font);
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == iconv_t(-1)) return kHostBadArgument;
  char* src = const_cast<char*>(static_cast<const char*>(source));
  size_t srcLeft = size_t(*sourceBytes);
  char* dst = static_cast<char*>(destination);
  size_t dstLeft = size_t(*capacity);
  int result = kHostOK;
  // Characters the destination cannot hold become '?' (U+FFFD in Unicode);
  // bytes the source cannot decode are skipped one unit at a time.
  const bool toUnicode = IsUnicode(&tr->target);
  const size_t unit = IsUnicode(sourceEncoding) ? 2 : 1;
  // Each pass converts up to the next obstacle, with iconv moving src and dst past what it
  // managed. For a CP1252 target, UTF-16 "A", U+0627, "B" gives "A?B". With a capacity of 2 it
  // stops after "A?" with kHostPartial, having read 4 of the 6 source bytes.
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != size_t(-1)) break;
    if (errno == E2BIG) {
      result = kHostPartial;
      break;
    }
    if (errno == EINVAL) break;  // an incomplete sequence at the end stays unread
    // EILSEQ
    size_t need = toUnicode ? 2 : 1;
    // Checked before the character is skipped, so it stays unread and a further call with fresh
    // room can still replace it.
    if (dstLeft < need) {
      result = kHostPartial;
      break;
    }
    if (toUnicode) {
      // U+FFFD with its low byte first, as UTF-16LE.
      dst[0] = char(0xFD);
      dst[1] = char(0xFF);
    } else {
      dst[0] = '?';
    }
    dst += need;
    dstLeft -= need;
    // Never skips past the end, even if less than a whole unit is left.
    size_t skip = std::min(unit, srcLeft);
    // An unmappable pair is one character: one '?', not two.
    if (unit == 2 && srcLeft >= 4) {
      unsigned lead = uint8_t(src[0]) | unsigned(uint8_t(src[1])) << 8;
      unsigned trail = uint8_t(src[2]) | unsigned(uint8_t(src[3])) << 8;
      if (lead >= 0xD800 && lead <= 0xDBFF && trail >= 0xDC00 && trail <= 0xDFFF) skip = 4;
    }
    src += skip;
    srcLeft -= skip;
    // Puts the descriptor back in its initial state before going on after the skipped input.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // The sizes set next are the bytes read and the bytes written, so after kHostPartial the caller
  // can go on from the first unread source byte.
  iconv_close(cd);
  *sourceBytes -= int(srcLeft);
  *written = *capacity - int(dstLeft);
  return result;
}

ZuEncoding* HostFontAccess::ZuNewCodePageEncoding(ZuCodePage codePage) {
  std::string name = IconvName(codePage);
  if (name.empty()) return nullptr;
  // Opened only to learn whether this iconv knows the code page; ZuTranscode opens a converter of
  // its own for each call.
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == iconv_t(-1)) return nullptr;
  iconv_close(cd);
  return Handle<ZuEncoding>(new Encoding{-1, codePage, true});
}

void HostFontAccess::ZuDisposeEncoding(ZuEncoding* encoding) {
  // The static encodings from ZuGetEncoding also arrive here and must not be deleted.
  if (encoding && Rec(encoding)->owned) delete Rec(encoding);
}

int HostFontAccess::ZuGetNumGlyphs(ZuFontDict* font) { return Has(font) ? FileOf(font)->NumGlyphs() : 0; }

void HostFontAccess::ZuGetGlyphNames(ZuFontDict* font, const int32_t* glyphs, int n, char** names,
                                     int nameSize) {
  if (!Has(font) || !glyphs || !names || n <= 0 || nameSize <= 0) return;
  const FontFile* file = FileOf(font);
  for (int i = 0; i < n; ++i) {
    // A null entry is skipped and the other names are still written.
    if (!names[i]) continue;
    std::string name = file->GlyphName(glyphs[i]);
    // A cut name could pass for another glyph's: the ID names it instead.
    if (name.size() + 1 > size_t(nameSize)) name = "gid" + std::to_string(glyphs[i]);
    // With nameSize 8, "uni0627.init" is replaced by "gid1234", which just fits with its NUL.
    // "gid12345" would need 9 bytes, so that glyph gets an empty string, which fits because
    // nameSize is at least 1.
    if (name.size() + 1 > size_t(nameSize)) name.clear();
    std::memcpy(names[i], name.c_str(), name.size() + 1);
  }
}

}  // namespace zuhost
