/*
 * Reads font database text into a hashed list of font records and hands out the one shared
 * database. The first GetEntry triggers Load, which opens the user source and then the main source
 * through FontDBAccessor, as a file or as the built-in zlib text, and passes the record lines to
 * ParseLine. Paths must be set before that first lookup, since SetDBPaths does nothing once the
 * list is loaded. Init supplies the mutex that guards the load, and Terminate gives it back
 * through the same multiprocessing object.
 */
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fonts/ZuFontDatabaseImpl.h"
#include "zuvari/ZuMultiProcessing.h"

// --- Encoding types -----------------------------------------------------------

const ZuFontDBType gTypeMapping[] = {
    {"macroman", 2, 0, 10000, 0},      {"10000", 2, 0, 10000, 0},
    {"macarabic", 2, 4, 10004, 0},     {"10004", 2, 4, 10004, 0},
    {"machebrew", 2, 5, 10005, 0},     {"10005", 2, 5, 10005, 0},
    {"macgreek", 2, 6, 10006, 4},      {"10006", 2, 6, 10006, 4},
    {"macturkish", 2, 81, 10081, 4},   {"10081", 2, 81, 10081, 4},
    {"maccroatian", 2, 82, 10082, 4},  {"10082", 2, 82, 10082, 4},
    {"macromanian", 2, 83, 10010, 4},  {"10010", 2, 83, 10010, 4},
    {"maccyrillic", 2, 7, 10007, 0},   {"10007", 2, 7, 10007, 0},
    {"macukrainian", 2, 84, 10017, 4}, {"10017", 2, 84, 10017, 4},
    {"macicelandic", 2, 79, 10079, 4}, {"10079", 2, 79, 10079, 4},
    {"macce", 2, 29, 10029, 0},        {"10029", 2, 29, 10029, 0},
    {"wince", 1, 29, 1250, 0},         {"1250", 1, 29, 1250, 0},
    {"wincyrillic", 1, 7, 1251, 0},    {"1251", 1, 7, 1251, 0},
    {"winroman", 1, 0, 1252, 0},       {"1252", 1, 0, 1252, 0},
    {"wingreek", 1, 6, 1253, 0},       {"1253", 1, 6, 1253, 0},
    {"winturkish", 1, 81, 1254, 0},    {"1254", 1, 81, 1254, 0},
    {"winhebrew", 1, 5, 1255, 0},      {"1255", 1, 5, 1255, 0},
    {"winarabic", 1, 4, 1256, 0},      {"1256", 1, 4, 1256, 0},
    {"winbaltic", 1, 85, 1257, 0},     {"1257", 1, 85, 1257, 0},
    {"winvietnamese", 1, 30, 1258, 0}, {"1258", 1, 30, 1258, 0},
    // A Macintosh encoding, so the Macintosh platform like its neighbours.
    {"macthai", 2, 21, 10021, 0},      {"winthai", 1, 21, 874, 0},
    {"874", 1, 21, 874, 0},            {"macsahvar", 2, 4, 10100, 1},
    {"winsahvar", 1, 4, 10101, 1},     {"macfendri", 2, 4, 10103, 2},
    {"simparabic", 1, 4, 10102, 6},    {"", 0, 0, 0, 0},
};

// Matches the whole key with its case, so "WinRoman" finds nothing. The walk has no count to go by
// and ends at the row with the empty key, which must therefore stay last. Many encodings have one
// row by name and one by number: "wince" and "1250" give the same values.
const ZuFontDBType* ZuFindFontDBType(const char* key) {
  if (!key || !*key) return nullptr;
  for (const ZuFontDBType* row = gTypeMapping; row->fKey[0]; ++row)
    if (std::strcmp(row->fKey, key) == 0) return row;
  return nullptr;
}

ZuBuiltInFontDB gZuBuiltInFontDB = {gZippedDefaultFontDB,
                                    gZippedDefaultFontDBSize,
                                    gDefaultFontDBLength};

// --- FontDBAccessor -------------------------------------------------------------

namespace {
constexpr int kUTF8 = 65001;

// Only the exact pseudo-path text selects the built-in database; a path that yields no UTF-8 text
// is treated as a file.
bool IsPseudoPath(const ZuPath& path) {
  ZuString text = path.GetPath();
  int n = 0;
  const char* bytes = text.GetConstUTF8Ptr(&n);
  return bytes && std::strcmp(bytes, kZuDefaultFontDBPath) == 0;
}
}  // namespace

FontDBAccessor::FontDBAccessor(const ZuPath& path)
    : fMode(IsPseudoPath(path) ? kMemory : kFile), fPath(path) {}

FontDBAccessor::~FontDBAccessor() { Close(); }

bool FontDBAccessor::Open() {
  // Closing first lets an accessor be opened again without leaking its earlier file or buffer.
  Close();
  fVersion = 0;
  if (fMode == kFile) {
    fFile = fPath.unicodefopen(ZuString("rb", kUTF8));
    if (!fFile) return false;
    SkipByteOrderMark();
    return true;
  }
  // The built-in text inflates to its recorded length.
  const ZuBuiltInFontDB& db = gZuBuiltInFontDB;
  // An empty database still asks for one byte, so that a null result can be read as lack of
  // memory.
  fBuffer = static_cast<char*>(ZuMalloc(db.fLength ? db.fLength : 1));
  if (!fBuffer) return false;
  // Goes in as the room in the buffer and comes back as the number of bytes inflated. fSize takes
  // the second value, so Read stops where the text really ends.
  uLongf size = db.fLength;
  if (uncompress(reinterpret_cast<Bytef*>(fBuffer), &size, db.fZipped,
                 db.fZippedSize) != Z_OK) {
    ZuFree(fBuffer);
    fBuffer = nullptr;
    return false;
  }
  fSize = static_cast<unsigned int>(size);
  fPosition = 0;
  return true;
}

// Editors on some systems begin a UTF-8 file with a byte-order mark; it is
// no part of the first line. A file that only begins like one is read from
// its first byte again.
void FontDBAccessor::SkipByteOrderMark() {
  unsigned char head[3];
  if (std::fread(head, 1, 3, fFile) == 3 && head[0] == 0xEF &&
      head[1] == 0xBB && head[2] == 0xBF)
    return;
  // A file shorter than three bytes also gets here; rewind clears its end-of-file mark as well as
  // the position.
  std::rewind(fFile);
}

// May be called in any state and more than once, because each resource is nulled after its
// release. Open, ReadSource and the destructor all rely on that.
void FontDBAccessor::Close() {
  if (fFile) std::fclose(fFile);
  fFile = nullptr;
  if (fBuffer) ZuFree(fBuffer);
  fBuffer = nullptr;
  fSize = fPosition = 0;
}

int FontDBAccessor::Read() {
  if (fFile) {
    int c = std::getc(fFile);
    return c == EOF ? kEnd : c;
  }
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 comes back as 233, not
  // -23, just as getc would give it.
  if (fBuffer && fPosition < fSize)
    return static_cast<unsigned char>(fBuffer[fPosition++]);
  return kEnd;
}

// Takes back the last Read only. ungetc guarantees a single character of push-back, and GetLine
// needs no more. For kEnd nothing was consumed, so nothing goes back.
void FontDBAccessor::Unread(int c) {
  if (c == kEnd) return;
  if (fFile)
    std::ungetc(c, fFile);
  else if (fBuffer && fPosition > 0)
    --fPosition;
}

// Fills line, which must hold kLineSize bytes, with the next line less its ending and leading
// blanks. An empty line returns true with an empty string. False means the source ended with
// nothing to hand over, so a last line without a newline is still delivered.
bool FontDBAccessor::GetLine(char* line) {
  int n = 0, c;
  for (;;) {
    c = Read();
    if (c == kEnd || c == '\n') break;
    // A lone CR and a CR LF pair both end a line. Telling them apart takes one more character,
    // which goes back if it belongs to the next line.
    if (c == '\r') {
      int next = Read();
      if (next != '\n') Unread(next);
      break;
    }
    if (n == 0 && (c == ' ' || c == '\t')) continue;
    // Characters beyond the buffer are dropped with the rest of the line.
    if (n < kLineSize - 1) line[n++] = char(c);
  }
  line[n] = 0;
  if (c == kEnd && n == 0) return false;
  static constexpr char kVersionTag[] = "#%VERSION";
  // The tag has 9 characters, so "#%VERSION 2" leaves " 2" for strtol, which skips the blank and
  // gives 2. Without digits, end stays at number and fVersion keeps its value.
  if (std::strncmp(line, kVersionTag, sizeof kVersionTag - 1) == 0) {
    const char* number = line + sizeof kVersionTag - 1;
    char* end = nullptr;
    errno = 0;
    long version = std::strtol(number, &end, 10);
    if (end != number) {
      // Where long is wider than int, 3000000000 converts without ERANGE, hence the separate
      // comparison; it is stored as INT_MAX.
      if (errno == ERANGE || version > INT_MAX) version = INT_MAX;
      if (version < INT_MIN) version = INT_MIN;
      fVersion = int(version);
    }
  }
  return true;
}

// --- The singleton --------------------------------------------------------------

namespace {
std::atomic<IZuFontDatabase*> gFontDatabase{nullptr};
}

IZuFontDatabase::~IZuFontDatabase() = default;

IZuFontDatabase* IZuFontDatabase::GetZuFontDatabase() {
  // Acquire order pairs with the exchange below that publishes the pointer, so a caller that sees
  // the pointer also sees the constructed object.
  IZuFontDatabase* db = gFontDatabase.load(std::memory_order_acquire);
  if (db) return db;
  IZuFontDatabase* made = new ZuFontDatabaseImpl;
  if (!made) return nullptr;
  // Two first callers at once: one database wins, the other is dropped.
  if (!gFontDatabase.compare_exchange_strong(db, made,
                                             std::memory_order_acq_rel)) {
    delete made;
    // The failed exchange has put the winner's pointer into db.
    return db;
  }
  return made;
}

// The pointer is taken out before the delete, so a second call deletes null, which does nothing.
// Pointers handed out earlier are dead afterwards, and the next GetZuFontDatabase makes a new
// database.
void IZuFontDatabase::ReleaseZuFontDatabase() {
  delete gFontDatabase.exchange(nullptr, std::memory_order_acq_rel);
}

// --- ZuFontDatabaseImpl -------------------------------------------------------------

ZuFontDatabaseImpl::ZuFontDatabaseImpl() = default;

ZuFontDatabaseImpl::~ZuFontDatabaseImpl() { Terminate(); }

ZuFontDatabaseImpl::ZuFontDatabaseImpl(ZuPath* main, ZuPath* user) {
  SetDBPaths(main, user);
}

void ZuFontDatabaseImpl::SetDBPaths(ZuPath* main, ZuPath* user) {
  // The database loads once; later paths would describe another one.
  if (IsLoaded()) return;
  // Null and empty differ here: a null main path leaves no main source, while a path of length
  // zero selects the built-in text. A null user path clears one set before.
  if (!main)
    fMainPath = ZuPath();
  else if (main->GetLength() == 0)
    fMainPath = ZuPath(ZuString(kZuDefaultFontDBPath, kUTF8));
  else
    fMainPath = *main;
  fUserPath = user ? *user : ZuPath();
}

ZuPath* ZuFontDatabaseImpl::GetUserDBPath() { return &fUserPath; }

namespace {
// Host slots in their order, and the database's slot of each.
constexpr int kArabic = 0, kHebrew = 1, kRoman = 2, kCentralEuropean = 3,
              kCyrillic = 4, kGreek = 5, kTurkish = 6, kBaltic = 7;
}  // namespace

void ZuFontDatabaseImpl::SetDefaults(const FontDBDefaults* defaults) {
  if (!defaults) return;
  const struct {
    const char* fName;
    int fSlot;
  } names[] = {{defaults->fRoman, kRoman},
               {defaults->fArabic, kArabic},
               {defaults->fHebrew, kHebrew},
               {defaults->fCentralEuropean, kCentralEuropean},
               {defaults->fCyrillic, kCyrillic},
               {defaults->fGreek, kGreek},
               {defaults->fTurkish, kTurkish},
               {defaults->fBaltic, kBaltic}};
  for (const auto& n : names) {
    // A field the host left empty keeps the default stored earlier.
    if (!n.fName[0]) continue;
    // The host's fields hold 128 bytes, terminated or not.
    std::size_t length = strnlen(n.fName, sizeof defaults->fRoman - 1);
    // At most 127 characters are copied, which leaves the last byte for the terminator written
    // next.
    std::memcpy(fDefaults[n.fSlot], n.fName, length);
    fDefaults[n.fSlot][length] = 0;
  }
}

// Script 29, for example, gives the name SetDefaults stored in slot 3. A script without a slot of
// its own falls back to the Roman default.
const char* ZuFontDatabaseImpl::GetDefault(short script) {
  switch (script) {
    case 4: return fDefaults[kArabic];
    case 5: return fDefaults[kHebrew];
    case 6: return fDefaults[kGreek];
    case 7: return fDefaults[kCyrillic];
    case 29: return fDefaults[kCentralEuropean];
    case 81: return fDefaults[kTurkish];
    case 85: return fDefaults[kBaltic];
    default: return fDefaults[kRoman];
  }
}

void ZuFontDatabaseImpl::Init(IZuMultiProcessing* mp) {
  if (fMutex) return;  // already has its mutex
  fMP = mp;
  // Without a multiprocessing object no mutex is made, and a later Init can still supply one.
  if (fMP) fMutex = fMP->NewMutex();
}

void ZuFontDatabaseImpl::Terminate() {
  // The mutex can only have come from fMP in Init, so fMP needs no null check. It must still be
  // alive here, also when the destructor makes this call.
  if (fMutex) fMP->DisposeMutex(fMutex);
  fMutex = nullptr;
}

ZuFontRec* ZuFontDatabaseImpl::GetEntry(const char* name, short platform) {
  // This check is made without the mutex to keep later lookups cheap; Load repeats it under the
  // mutex.
  if (!IsLoaded()) Load();
  return fList.GetEntry(name, platform);
}

uint32_t ZuFontDatabaseImpl::RestoreName::Hash() const {
  return fnv_32_str(fName, kZuFNVOffsetBasis);
}

int ZuFontDatabaseImpl::RestoreName::Compare(const RestoreName* other) const {
  return std::strcmp(fName, other->fName);
}

bool ZuFontDatabaseImpl::RestoreList::Contains(const char* name) {
  RestoreName key;
  key.fName = name;
  return fNames.Search(&key, 0) != nullptr;
}

void ZuFontDatabaseImpl::RestoreList::Add(const char* name) {
  if (Contains(name)) return;
  RestoreName kept;
  // The caller's name is a buffer on ParseLine's stack, so the entry must point at the string from
  // fHeap instead.
  kept.fName = fHeap.Get(name);
  if (kept.fName) fNames.Add(&kept);
}

void ZuFontDatabaseImpl::Load() {
  ZuAutoMutex hold(fMP, fMutex);
  // Another thread may have finished loading while this one waited for the mutex; building again
  // would reset records already handed out.
  if (IsLoaded()) return;
  fList.BuildBegin();
  // One list serves both reads, so a restoredefault line in the user source also holds for the
  // main source.
  RestoreList restore;
  // The main file is read last, so its records are found first.
  ReadSource(fUserPath, restore);
  ReadSource(fMainPath, restore);
  fList.BuildEnd();
  // Set last and with release order, so that the flag never shows before the finished list. It is
  // set even if neither source opened: a missing file is not tried again, and lookups simply find
  // nothing.
  fLoaded.store(true, std::memory_order_release);
}

void ZuFontDatabaseImpl::ReadSource(const ZuPath& path,
                                    RestoreList& restore) {
  FontDBAccessor source(path);
  if (!source.Open()) return;
  char line[FontDBAccessor::kLineSize];
  while (source.GetLine(line)) {
    if (line[0] == 0 || line[0] == '#') continue;
    // Lines starting with '#' are passed over first, so a version tag takes effect at the next
    // record line. From version 2 on, the rest of this source stays unread, while records from
    // earlier lines are kept.
    if (source.Version() >= 2) break;
    ParseLine(line, restore);
  }
  source.Close();
}

namespace {
constexpr int kNameMax = 63, kKeyMax = 15, kTypeMax = 15, kFlagMax = 6;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A name or value: quoted (to the next quote, blanks allowed) or bare (to a
// blank or the end). Empty, unterminated or longer than max: false.
bool ReadToken(const char*& p, char* out, int max) {
  while (IsBlank(*p)) ++p;
  const char* start;
  std::size_t length;
  if (*p == '"') {
    start = ++p;
    const char* close = std::strchr(p, '"');
    if (!close) return false;
    length = std::size_t(close - start);
    p = close + 1;
  } else {
    start = p;
    while (*p && !IsBlank(*p)) ++p;
    length = std::size_t(p - start);
  }
  // max does not count the terminator: with kNameMax 63 and a buffer of 64, a name of 63
  // characters passes and one of 64 is refused, not cut.
  if (length == 0 || length > std::size_t(max)) return false;
  std::memcpy(out, start, length);
  out[length] = 0;
  return true;
}

enum KeyResult { kNoKey, kKey, kBadKey };

// A bare word up to a blank, a tab or '='; then blanks and one '='.
KeyResult ReadKey(const char*& p, char* out, int max) {
  while (IsBlank(*p)) ++p;
  if (!*p) return kNoKey;
  // Past this point a call consumes at least one character, if only a stray '=', which gives an
  // empty key. That is what brings ParseLine's loop to the end of the line.
  const char* start = p;
  while (*p && !IsBlank(*p) && *p != '=') ++p;
  std::size_t length = std::size_t(p - start);
  // The limit of 15 leaves room for the longest known key, restoredefault, with 14 characters.
  // ParseLine drops the whole line for a longer one.
  if (length > std::size_t(max)) return kBadKey;
  std::memcpy(out, start, length);
  out[length] = 0;
  while (IsBlank(*p)) ++p;
  if (*p == '=') ++p;
  return kKey;
}
}  // namespace

// Turns a name and its key=value pairs into a record. In "Foo Sans" type=winroman substitute=Bar
// the quotes let the name hold a blank, the winroman row gives code page 1252, and Bar becomes the
// substitute. Any early return leaves fList untouched, since strings and record are stored only at
// the end.
void ZuFontDatabaseImpl::ParseLine(const char* line, RestoreList& restore) {
  const char* p = line;
  char name[kNameMax + 1];
  if (!ReadToken(p, name, kNameMax)) return;
  ZuFontRec record;
  char complementary[kNameMax + 1] = {}, substitute[kNameMax + 1] = {};
  bool hasType = false;
  char key[kKeyMax + 1];
  for (;;) {
    KeyResult k = ReadKey(p, key, kKeyMax);
    if (k == kNoKey) break;
    if (k == kBadKey) return;
    if (std::strcmp(key, "type") == 0) {
      char value[kTypeMax + 1];
      if (!ReadToken(p, value, kTypeMax)) return;
      const ZuFontDBType* row = ZuFindFontDBType(value);
      if (!row) return;  // an unknown type drops the line
      // Replaces a technology set by an earlier win31 or unicode key, so those keys affect it only
      // when they follow type.
      record.SetAccessTechnology(row->fAccessTechnology);
      record.SetWritingScript(row->fScript);
      record.SetCodePage(row->fCodePage);
      record.SetPlatform(row->fPlatform);
      hasType = true;
    } else if (std::strcmp(key, "win31") == 0) {
      char value[kFlagMax + 1];
      if (!ReadToken(p, value, kFlagMax)) return;
      if (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0) {
        record.SetAccessTechnology(kZuTechWin31);
        record.SetWin31(1);
      } else {
        // Clears the flag alone; the technology stays as the keys before it left it.
        record.SetWin31(0);
      }
    } else if (std::strcmp(key, "unicode") == 0) {
      char value[kFlagMax + 1];
      if (!ReadToken(p, value, kFlagMax)) return;
      // This key moves the record between code page and Unicode, or away from none. Any other
      // technology, such as the one win31 sets, is left alone.
      ZuAccessTechnology t = record.GetAccessTechnology();
      if (std::strcmp(value, "0") == 0 || std::strcmp(value, "false") == 0) {
        if (t == kZuTechUnicode || t == kZuTechNone)
          record.SetAccessTechnology(kZuTechCodePage);
      } else if (t == kZuTechCodePage || t == kZuTechNone) {
        record.SetAccessTechnology(kZuTechUnicode);
      }
    } else if (std::strcmp(key, "complementary") == 0) {
      if (!ReadToken(p, complementary, kNameMax)) return;
    } else if (std::strcmp(key, "substitute") == 0) {
      if (!ReadToken(p, substitute, kNameMax)) return;
    } else if (std::strcmp(key, "restoredefault") == 0) {
      // Takes effect for the lines after this one; the rest of this line is not read.
      restore.Add(name);
      return;
    }
    // Any other key is ignored; what follows its '=' is read as a key.
  }
  // A type key is required even if win31 or unicode has already given a technology.
  if (!hasType || record.GetAccessTechnology() == -1 ||
      record.GetWritingScript() == -1 || record.GetCodePage() == -1)
    return;
  if (restore.Contains(name)) return;
  // Strings go into the list's heap only for records that are kept.
  record.SetName(fList.GetString(name));
  if (!record.GetName()) return;
  // ReadToken refuses empty values, so an empty buffer means the key was absent.
  if (complementary[0]) record.SetComplementaryFont(fList.GetString(complementary));
  if (substitute[0]) record.SetSubstituteFont(fList.GetString(substitute));
  fList.AddEntry(&record);
}
