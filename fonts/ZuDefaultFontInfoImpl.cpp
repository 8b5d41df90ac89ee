/*
 * Keeps one record of facts (script, access technology, code page, names, paired font) per host
 * font or font name, and answers lookups, support checks and default-font searches from those
 * records. A getter looks for its record under the read lock; on a miss it takes the write lock,
 * looks again and files a new record, classified by the font database, the OKA functions, the name
 * or the host. Methods whose names begin with Protected take no lock and rely on the caller's
 * write hold. Defaults are found by preferred name, then by scanning the host's fonts, and are
 * cached in the global table gFontDefaults, which rebuilding and destruction clear.
 */
#include "fonts/ZuDefaultFontInfoImpl.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "fonts/ZuFontEnumerator.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontDatabase.h"
#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/Zuvari.h"

namespace {
// Names from the host and name-only records: 255 bytes and the NUL.
constexpr int kNameSize = 256;
constexpr ZuCodePage kISOArabic = 88596;

// A name cut to what a record keeps.
struct ShortName {
  // Filing and searching both go through this cut, so a long name still meets its own record: a
  // 300-byte name becomes its first 255 bytes plus the NUL each time.
  char fText[kNameSize];
  explicit ShortName(const char* name) {
    std::size_t n = strnlen(name, kNameSize - 1);
    std::memcpy(fText, name, n);
    fText[n] = 0;
  }
};

// The font database's record of a name, or null.
const ZuFontRec* DatabaseEntry(const char* name, short platform) {
  // Empty names are turned away here because the host may decline to name a font, and such a font
  // must not be classified by a chance match.
  if (!name || !*name) return nullptr;
  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
  return db ? db->GetEntry(name, platform) : nullptr;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void SetSahvar(ZuRuntimeFontRec& record) {
  record.SetWritingScript(kZuScriptArabic);
  record.SetAccessTechnology(kZuTechSahvar);
  record.SetCodePage(kISOArabic);
}

// Reads one name of a font into buffer, empty when the host gives none.
void ReadName(IZuFontAccess* access,
              bool (IZuFontAccess::*get)(ZuFontDict*, char*, int),
              ZuFontDict* font, char* buffer) {
  // The buffer is emptied before the call for a host that answers true but writes nothing, and
  // again after a refusal in case something was written before the host gave up.
  buffer[0] = 0;
  if (!(access->*get)(font, buffer, kNameSize)) buffer[0] = 0;
  buffer[kNameSize - 1] = 0;  // a host that forgot the NUL
}

// Scripts whose complementary font is a Roman one.
bool PairsWithRoman(short script) {
  // ComputeComplementaryFamilyName uses this choice: a font of one of these scripts is paired with
  // a Roman family, any other with the main non-Roman script of the platform.
  switch (script) {
    case 4: case 5: case 6: case 7: case 20: case 21: case 22: case 29:
    case 30: case 81: case 85:
      return true;
    default:
      return false;
  }
}

// The language suffix a script's fonts carry in their names.
const char* LanguageSuffix(short script) {
  // Each suffix begins with its space, so that cutting it off leaves no blank at the end: "Foo CE"
  // becomes "Foo". Scripts without a suffix answer null, and their names are never shortened.
  switch (script) {
    case 7: return " Cyr";
    case 81: return " Tur";
    case 85: return " Baltic";
    case 29: return " CE";
    case 5: return " (Hebrew)";
    case 6: return " Greek";
    case 4: return " (Arabic)";
    default: return nullptr;
  }
}

// The script a name's ending suggests, or -1.
short ScriptOfSuffix(const char* name) {
  // More endings are recognised here than LanguageSuffix can remove. A name ending in "EE" is
  // given script 29, but the suffix tried for removal is then " CE", so the name itself stays
  // whole.
  static const struct {
    const char* fSuffix;
    short fScript;
  } kRules[] = {{"CE", 29},     {"EE", 29},        {"Cyr", 7},
                {"CY", 7},      {"Cyrillic", 7},   {"Greek", 6},
                {"Tur", 81},    {"(Hebrew)", 5},   {"(Arabic)", 4},
                {"Baltic", 85}};
  // The first rule that matches decides, so the order of the rows matters if a new ending overlaps
  // one already listed.
  for (const auto& rule : kRules)
    if (SuffixSearch(name, rule.fSuffix)) return rule.fScript;
  // These two marks also count inside a name, where a style word may follow them: "Foo CE Bold"
  // gives 29. The spaces on both sides keep longer words that contain the letters from matching.
  if (std::strstr(name, " CE ") || std::strstr(name, " EE ")) return 29;
  return kZuScriptUnknown;
}

// "Macintosh font n": the script of the Macintosh font number n.
short ScriptOfMacFontNumber(const char* digits) {
  // Reading stops at the first character that is not a digit, so a name without a number gives 0.
  // The limit is tested after each digit, which stops n long before it could overflow an int.
  int n = 0;
  for (; *digits >= '0' && *digits <= '9'; ++digits) {
    n = n * 10 + (*digits - '0');
    if (n > INT16_MAX) return 0;  // not a 16-bit number
  }
  // Numbers from 16384 up are divided into blocks of 512, one per script, starting at script 1.
  // For 17000: 17000 - 16384 = 616, 616 >> 9 = 1, so the script is 2. Anything lower is script 0.
  return n > 16383 ? short(((n - 16384) >> 9) + 1) : short(0);
}

// The cache slots are shared by all threads and read without the lock in GetDefaultFont, so they
// are reached through this atomic view. The index is not checked here; callers must pass a script
// inside the table.
std::atomic_ref<ZuFontDict*> CachedDefault(int script) {
  return std::atomic_ref<ZuFontDict*>(gFontDefaults[script].fCached);
}

// Sample characters per script.
const uint32_t kSamples[kZuFontDefaultsRows][4] = {
    /* 0 */ {0x0041},
    {0x3041, 0x30A1, 0x4E00},
    {0x9580, 0x8B8C, 0x570B},
    {0x1100, 0xAC00, 0xAC10},
    {0x0627, 0x064B, 0xFEFC},
    {0x05D0, 0x05E9},
    {0x0391, 0x03B1, 0x03AC},
    {0x0416, 0x0459, 0x0436},
    {},
    {0x0905, 0x0915, 0x0940},
    /* 10 */ {0x0A05, 0x0A15, 0x0A40},
    {0x0A85, 0x0A95, 0x0ABF},
    {0x0B05, 0x0B15, 0x0B40},
    {0x0993, 0x0985, 0x0995},
    {0x0B85, 0x0B95, 0x0BBF},
    {0x0C05, 0x0C15, 0x0C3E},
    {0x0C85, 0x0C95, 0x0CBF},
    {0x0D05, 0x0D15, 0x0D3F},
    {0x0D85, 0x0D9A, 0x0DCF},
    {0x1000, 0x1021, 0x102C},
    /* 20 */ {0x1780, 0x17A4, 0x17B6},
    {0x0E01, 0x0E30, 0x0E2E},
    {0x0E81, 0x0EB0, 0x0EAE},
    {0x10D0, 0x10D1, 0x10D2},
    {0x0531, 0x0561, 0x0562},
    {0x95E8, 0x8BF4, 0x56FD},
    {0x0F40, 0x0F72, 0x0F67},
    {0x1820, 0x1844, 0x185D, 0x1873},
    {0x1200, 0x1300, 0x135A},
    {0x015B, 0x010D, 0x0161},
    /* 30 */ {0x01A1, 0x0111, 0x0102, 0x0041},
    {0x0627, 0x0750, 0x0760},
    {}, {}, {}, {}, {}, {}, {}, {},
    /* 40-78 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 79 */ {0x0110, 0x00DE, 0x00F0, 0x0041},
    /* 80 */ {},
    {0x015F, 0x011F, 0x00E7},
    {0x0041, 0x0107, 0x0111},
    {0x0041, 0x0103, 0x021B, 0x0218},
    {0x0416, 0x0457, 0x0491},
    {0x0105, 0x012F, 0x0123},
    {0x0710, 0x0730},
    {0x0780, 0x0798, 0x07A6},
    {0xA000, 0xA2D0, 0xA48C},
    {0x13A0, 0x13F4},
};
}  // namespace

// Freely licensed families that Debian ships: a serif and a sans-serif face
// of one family and a system face for the Roman-like scripts, the faces
// that cover each script for the others.
#define ZU_ROMAN_LIKE {"DejaVu Serif", "DejaVu Sans", "Noto Sans"}
// The row number is the script code, as in kSamples, so a row can't be inserted or dropped without
// shifting every script after it. The first field is the cached default, null until one is found;
// the names follow in order of preference, and the first null name ends the list.
ZuFontDefaultsRow gFontDefaults[kZuFontDefaultsRows] = {
    /* 0 */ {nullptr, ZU_ROMAN_LIKE},
    {nullptr, {"Noto Sans CJK JP", "Noto Serif CJK JP", "IPAGothic"}},
    {nullptr, {"Noto Sans CJK TC", "Noto Serif CJK TC", "AR PL UMing TW"}},
    {nullptr, {"Noto Sans CJK KR", "Noto Serif CJK KR", "NanumGothic"}},
    {nullptr, {"Noto Naskh Arabic", "Noto Sans Arabic", "Amiri",
               "DejaVu Sans"}},
    {nullptr, {"Noto Serif Hebrew", "Noto Sans Hebrew", "DejaVu Sans"}},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, {}},
    {nullptr, {"Noto Sans Devanagari", "Noto Serif Devanagari",
               "Lohit Devanagari"}},
    /* 10 */ {nullptr, {"Noto Sans Gurmukhi", "Lohit Gurmukhi"}},
    {nullptr, {"Noto Sans Gujarati", "Lohit Gujarati"}},
    {nullptr, {"Noto Sans Oriya", "Lohit Odia"}},
    {nullptr, {"Noto Sans Bengali", "Lohit Bengali"}},
    {nullptr, {"Noto Sans Tamil", "Lohit Tamil"}},
    {nullptr, {"Noto Sans Telugu", "Lohit Telugu"}},
    {nullptr, {"Noto Sans Kannada", "Lohit Kannada"}},
    {nullptr, {"Noto Sans Malayalam", "Lohit Malayalam"}},
    {nullptr, {"Noto Sans Sinhala", "LKLUG"}},
    {nullptr, {}},
    /* 20 */ {nullptr, {"Noto Sans Khmer", "Khmer OS"}},
    {nullptr, {"Noto Sans Thai", "Noto Serif Thai", "Garuda", "Loma"}},
    {nullptr, {"Noto Sans Lao", "Phetsarath OT"}},
    {nullptr, {"Noto Sans Georgian", "DejaVu Sans"}},
    {nullptr, {"Noto Sans Armenian", "DejaVu Sans"}},
    {nullptr, {"Noto Sans CJK SC", "Noto Serif CJK SC", "AR PL UMing CN"}},
    {nullptr, {"Noto Serif Tibetan", "Jomolhari"}},
    {nullptr, {"Noto Sans Mongolian"}},
    {nullptr, {"Noto Sans Ethiopic", "Abyssinica SIL"}},
    {nullptr, ZU_ROMAN_LIKE},
    /* 30 */ {nullptr, ZU_ROMAN_LIKE},
    // 31-78: none.
    {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 40 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 50 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 60 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 70 */ {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 79 */ {nullptr, ZU_ROMAN_LIKE},
    /* 80 */ {},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, ZU_ROMAN_LIKE},
    {nullptr, {"Noto Sans Syriac"}},
    {nullptr, {"Noto Sans Thaana"}},
    {nullptr, {"Noto Sans Yi"}},
    {nullptr, {"Noto Sans Cherokee"}},
};
#undef ZU_ROMAN_LIKE

// The table is global, so this forgets the defaults for every user of it, not just for one font
// info object. The names stay, and the next request for a default searches again.
void ZuClearFontDefaults() {
  for (int script = 0; script < kZuFontDefaultsRows; ++script)
    CachedDefault(script).store(nullptr, std::memory_order_release);
}

const uint32_t* ZuScriptSamples(short script) {
  // A row whose first sample is zero has no samples at all, and null tells the caller that the
  // script can't be tested by glyphs. A row that is returned ends at its first zero or after four
  // entries.
  if (script < 0 || script >= kZuFontDefaultsRows || !kSamples[script][0])
    return nullptr;
  return kSamples[script];
}

// --- construction -------------------------------------------------------------

ZuDefaultFontInfoImpl* ZuDefaultFontInfoImpl::Create(ZuReadWriteLock* lock) {
  // The constructor can't report failure, so the list it allocates is checked here, and an object
  // without one is deleted and answered as null.
  auto* info = new ZuDefaultFontInfoImpl(lock);
  if (info && !info->fList) {
    delete info;
    info = nullptr;
  }
  return info;
}

ZuDefaultFontInfoImpl::ZuDefaultFontInfoImpl(ZuReadWriteLock* lock)
    : fList(new ZuRuntimeFontList(kBuckets)), fLock(lock) {}

// The list is owned and deleted here, while the lock is only borrowed from the caller of Create
// and must outlive this object.
ZuDefaultFontInfoImpl::~ZuDefaultFontInfoImpl() {
  // IsOKAPresent has to come first in the condition: its first call is what fills g_OKAFuncPtrs,
  // so the pointer beside it means nothing before that.
  if (IsOKAPresent(GetFontContext()) && g_OKAFuncPtrs.OKAReleaseFonts)
    g_OKAFuncPtrs.OKAReleaseFonts();
  // The cached handles belong to this context's host.
  ZuClearFontDefaults();
  delete fList;
}

// --- records --------------------------------------------------------------------

const char* ZuDefaultFontInfoImpl::Keep(const char* s) {
  return fList->GetString(s);
}

void ZuDefaultFontInfoImpl::CopyKnown(ZuRuntimeFontRec& record,
                                      const ZuFontRec& known) {
  // The assignment brings over the database's own string pointers, so the two replacements below
  // must follow it. It also overwrites name and platform, which is why callers set those only
  // after this call.
  record = known;
  // The database's strings go when the database does; the list keeps its
  // own copies.
  record.SetComplementaryFont(Keep(known.GetComplementaryFont()));
  record.SetSubstituteFont(Keep(known.GetSubstituteFont()));
}

// The caller must hold the lock, for reading or writing, while it uses the result. Nothing is
// added on a miss.
ZuRuntimeFontRec* ZuDefaultFontInfoImpl::FindNamed(const char* name,
                                                   short platform) {
  ZuRuntimeFontRec* record = fList->GetEntry(name, platform);
  // Every record here is a runtime one, also those made for a name asked
  // about on another platform.
  if (!record && platform != kZuPlatformRuntime)
    record = fList->GetEntry(name, kZuPlatformRuntime);
  return record;
}

// Needs the write lock, and does not look for an existing record of the font: apart from the
// rebuild, callers do that first under the same hold. Answers null when there is no font, no host
// access or no name to file it under.
ZuRuntimeFontRec* ZuDefaultFontInfoImpl::ProtectedAddFont(ZuFontDict* font) {
  IZuFontAccess* access = Access();
  if (!font || !access) return nullptr;
  char fontName[kNameSize], familyName[kNameSize];
  ReadName(access, &IZuFontAccess::ZuGetFontName, font, fontName);
  ReadName(access, &IZuFontAccess::ZuGetFamilyName, font, familyName);

  ZuRuntimeFontRec record;
  // Database records are kept per platform: a Macintosh host font is looked
  // up among the Macintosh records, every other among the Windows ones.
  short platform = access->ZuGetFontPlatform(font) == kZuPlatformMacintosh
                       ? kZuPlatformMacintosh
                       : kZuPlatformWindows;
  // The sources are tried from the most specific to the least: the database by font name, then by
  // family name, the OKA engine's own claim on the font, the "Svr" prefix, and last the script the
  // host reports.
  const ZuFontRec* known = DatabaseEntry(fontName, platform);
  if (!known) known = DatabaseEntry(familyName, platform);
  if (known) {
    CopyKnown(record, *known);
  } else if (IsOKAPresent(GetFontContext()) && g_OKAFuncPtrs.OKAIsEngineFont &&
             g_OKAFuncPtrs.OKAIsEngineFont(font)) {
    record.SetWritingScript(kZuScriptArabic);
    record.SetAccessTechnology(kZuTechOKA);
    record.SetCodePage(kISOArabic);
  } else if (StartsWith(fontName, "Svr")) {
    SetSahvar(record);
  } else {
    record.SetWritingScript(access->ZuGetFontScript(font));
  }

  // Set after the classification, since a database match has replaced the whole record. The
  // platform becomes the runtime one even for a Macintosh font, because lookups such as
  // FindDefaultByName search under it.
  record.SetName(Keep(fontName));
  record.SetPlatform(kZuPlatformRuntime);
  // One buffer for the three names, emptied before each call so that a
  // name the host declines stays empty.
  char name[kNameSize];
  ReadName(access, &IZuFontAccess::ZuGetFullName, font, name);
  record.SetFullName(Keep(name));
  ReadName(access, &IZuFontAccess::ZuGetStyleName, font, name);
  record.SetStyleName(Keep(name));
  record.SetFamilyName(Keep(familyName));
  record.SetDict(font);
  // Keep can fail to give a string, and a record without a name could not be found by one, so it
  // is not filed.
  if (!record.GetName()) return nullptr;
  return fList->AddEntry(&record);
}

ZuRuntimeFontRec* ZuDefaultFontInfoImpl::AddFont(ZuFontDict* font) {
  if (!font) return nullptr;
  ZuAutoWriter hold(MultiProcessing(), fLock);
  // GetFont gave up its read lock before coming here, so another thread may have filed the font in
  // between; looking again under the write lock prevents a second record.
  ZuRuntimeFontRec* record = fList->GetEntry(font);
  return record ? record : ProtectedAddFont(font);
}

ZuRuntimeFontRec* ZuDefaultFontInfoImpl::AddFont(const char* name,
                                                 short platform) {
  if (!name) return nullptr;
  ShortName copy(name);
  ZuAutoWriter hold(MultiProcessing(), fLock);
  return ProtectedAddName(copy.fText, platform);
}

// Needs the write lock. The record made here is not given a font handle, so a search that lands on
// it can answer no font even though the name is known.
ZuRuntimeFontRec* ZuDefaultFontInfoImpl::ProtectedAddName(const char* name,
                                                          short platform) {
  if (ZuRuntimeFontRec* record = FindNamed(name, platform)) return record;

  ZuRuntimeFontRec record;
  static constexpr char kMacFont[] = "Macintosh font ";
  if (const ZuFontRec* known = DatabaseEntry(name, platform)) {
    CopyKnown(record, *known);
  } else if (StartsWith(name, "Svr")) {
    SetSahvar(record);
  } else if (StartsWith(name, kMacFont)) {
    // sizeof counts the NUL, so one is subtracted to step over the 15 characters of the prefix and
    // land on the first digit. A name that matches none of the branches keeps the values of a
    // fresh record.
    record.SetWritingScript(ScriptOfMacFontNumber(name + sizeof kMacFont - 1));
  }
  const char* kept = Keep(name);
  if (!kept) return nullptr;
  // One kept string serves as font, full and family name, since nothing more is known of a bare
  // name. The style is an empty string and not null.
  record.SetName(kept);
  record.SetPlatform(kZuPlatformRuntime);
  record.SetFullName(kept);
  record.SetFamilyName(kept);
  record.SetStyleName(Keep(""));
  return fList->AddEntry(&record);
}

ZuRuntimeFontRec* ZuDefaultFontInfoImpl::GetFont(ZuFontDict* font) {
  if (!font) return nullptr;
  {
    // The braces end the read hold before AddFont asks for the write lock; asking while still
    // holding it would make the thread wait for itself.
    ZuAutoReader hold(MultiProcessing(), fLock);
    if (ZuRuntimeFontRec* record = fList->GetEntry(font)) return record;
  }
  return AddFont(font);
}

ZuRuntimeFontRec* ZuDefaultFontInfoImpl::GetFont(const char* name,
                                                 short platform) {
  if (!name) return nullptr;
  {
    ShortName copy(name);
    ZuAutoReader hold(MultiProcessing(), fLock);
    if (ZuRuntimeFontRec* record = FindNamed(copy.fText, platform))
      return record;
  }
  return AddFont(name, platform);
}

// The getters read the record under the lock that found it, so that a
// rebuild cannot free it in between.
template <class Read, class Value>
Value ZuDefaultFontInfoImpl::ReadRecord(ZuFontDict* font, Read read,
                                        Value none) {
  if (!font) return none;
  {
    // Known fonts take this path, so readers do not hold each other up. Only a miss goes on to the
    // write lock, where the lookup is repeated in case another thread filed the font meanwhile.
    ZuAutoReader hold(MultiProcessing(), fLock);
    if (ZuRuntimeFontRec* record = fList->GetEntry(font)) return read(record);
  }
  ZuAutoWriter hold(MultiProcessing(), fLock);
  ZuRuntimeFontRec* record = fList->GetEntry(font);
  if (!record) record = ProtectedAddFont(font);
  return record ? read(record) : none;
}

template <class Read, class Value>
Value ZuDefaultFontInfoImpl::ReadRecord(const char* name, short platform,
                                        Read read, Value none) {
  if (!name) return none;
  ShortName copy(name);
  {
    ZuAutoReader hold(MultiProcessing(), fLock);
    if (ZuRuntimeFontRec* record = FindNamed(copy.fText, platform))
      return read(record);
  }
  // Added and read under one write hold, so that a rebuild in between
  // cannot take the record away.
  ZuAutoWriter hold(MultiProcessing(), fLock);
  // ProtectedAddName begins with its own lookup, so no separate second check is needed here as in
  // the version for fonts.
  ZuRuntimeFontRec* record = ProtectedAddName(copy.fText, platform);
  return record ? read(record) : none;
}

// --- per-font facts -------------------------------------------------------------

ZuScriptCode ZuDefaultFontInfoImpl::GetWritingScript(ZuFontDict* font) {
  // The last argument is the answer when no record can be had, here script 0. Like the other
  // getters built on ReadRecord, this one is not a pure read: asking about an unknown font files a
  // record for it.
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetWritingScript(); },
      ZuScriptCode(0));
}

ZuAccessTechnology ZuDefaultFontInfoImpl::GetAccessTechnology(
    ZuFontDict* font) {
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetAccessTechnology(); },
      ZuAccessTechnology(kZuTechNone));
}

ZuCodePage ZuDefaultFontInfoImpl::GetCodePage(ZuFontDict* font) {
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetCodePage(); },
      ZuCodePage(-1));
}

ZuFontDict* ZuDefaultFontInfoImpl::GetComplementaryFont(ZuFontDict* font) {
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetCompDict(); },
      static_cast<ZuFontDict*>(nullptr));
}

// The pairing is stored in one direction only: other gets no record or link back. A null other
// clears the pairing.
void ZuDefaultFontInfoImpl::SetComplementaryFont(ZuFontDict* font,
                                                 ZuFontDict* other) {
  if (!font) return;
  ZuAutoWriter hold(MultiProcessing(), fLock);
  ZuRuntimeFontRec* record = fList->GetEntry(font);
  if (!record) record = ProtectedAddFont(font);
  if (record) record->SetCompDict(other);
}

const char* ZuDefaultFontInfoImpl::GetComplementaryFamilyName(
    ZuFontDict* font) {
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetComplementaryFont(); },
      static_cast<const char*>(nullptr));
}

const char* ZuDefaultFontInfoImpl::GetSubstituteFontName(ZuFontDict* font) {
  return ReadRecord(
      font, [](ZuRuntimeFontRec* r) { return r->GetSubstituteFont(); },
      static_cast<const char*>(nullptr));
}

ZuScriptCode ZuDefaultFontInfoImpl::GetWritingScript(const char* name,
                                                     short platform) {
  return ReadRecord(
      name, platform, [](ZuRuntimeFontRec* r) { return r->GetWritingScript(); },
      ZuScriptCode(0));
}

ZuAccessTechnology ZuDefaultFontInfoImpl::GetAccessTechnology(
    const char* name, short platform) {
  return ReadRecord(
      name, platform,
      [](ZuRuntimeFontRec* r) { return r->GetAccessTechnology(); },
      ZuAccessTechnology(kZuTechNone));
}

ZuCodePage ZuDefaultFontInfoImpl::GetCodePage(const char* name,
                                              short platform) {
  return ReadRecord(
      name, platform, [](ZuRuntimeFontRec* r) { return r->GetCodePage(); },
      ZuCodePage(-1));
}

const char* ZuDefaultFontInfoImpl::GetComplementaryFamilyName(
    const char* name, short platform) {
  return ReadRecord(
      name, platform,
      [](ZuRuntimeFontRec* r) { return r->GetComplementaryFont(); },
      static_cast<const char*>(nullptr));
}

const char* ZuDefaultFontInfoImpl::GetSubstituteFontName(const char* name,
                                                         short platform) {
  return ReadRecord(
      name, platform, [](ZuRuntimeFontRec* r) { return r->GetSubstituteFont(); },
      static_cast<const char*>(nullptr));
}

bool ZuDefaultFontInfoImpl::HasTessils(ZuFontDict* font) {
  ZuAccessTechnology tech = GetAccessTechnology(font);
  return tech == kZuTechSahvar || tech == kZuTechOKA;
}

// --- support checks -------------------------------------------------------------

bool ZuDefaultFontInfoImpl::CheckCodePageSupport(ZuFontDict* font,
                                                 int codePage) {
  IZuFontAccess* access = Access();
  if (!font || !access) return false;
  int16_t platform = access->ZuGetFontPlatform(font);
  // Only fonts of these two platforms are matched by code page; for others the answer is false
  // without asking for their list.
  if (platform != 0 && platform != 1) return false;
  int count = access->ZuGetNumCodePages(font);
  for (int i = 0; i < count; ++i)
    if (access->ZuGetNthCodePage(font, i) == codePage) return true;
  return false;
}

bool ZuDefaultFontInfoImpl::CheckScriptSupport(ZuFontDict* font,
                                               short script) {
  IZuFontAccess* access = Access();
  if (!font || !access) return false;
  // Both facts are taken in one read, so they come from the same record even if a rebuild happens
  // between this call and the next.
  struct Facts {
    ZuAccessTechnology fTech;
    ZuCodePage fCodePage;
  };
  Facts facts = ReadRecord(
      font,
      [](ZuRuntimeFontRec* r) {
        return Facts{r->GetAccessTechnology(), r->GetCodePage()};
      },
      Facts{kZuTechNone, -1});
  // For these technologies the record alone decides. The first three serve Arabic and nothing
  // else, and the code-page ones serve the single script their code page belongs to. Everything
  // else, including a font without a record, is judged by its glyphs.
  switch (facts.fTech) {
    case kZuTechSahvar:
    case kZuTechFendri:
    case kZuTechOKA:
      return script == kZuScriptArabic;
    case kZuTechCodePage:
    case kZuTechWin31:
      return ZuPlatformUtils::CodePageToScript(facts.fCodePage) == script;
    default:
      break;
  }
  const uint32_t* samples = ZuScriptSamples(script);
  if (!samples) return false;
  ZuEncoding* unicode = access->ZuGetUnicodeEncoding();
  int32_t notDef = access->ZuGetNotDefGlyph(font);
  // Every sample must have a glyph; one missing refuses the script. Script 7 has three samples, so
  // the zero in the fourth place ends its loop, while script 0 is decided by the letter at U+0041
  // alone.
  for (int i = 0; i < 4 && samples[i]; ++i) {
    // A glyph the host leaves unwritten counts as missing.
    int32_t glyph = notDef;
    int count = 1;
    if (access->ZuUnicodeToGlyphs(font, &samples[i], 1, unicode, 0, &glyph,
                                  &count) != 0 ||
        glyph == notDef)
      return false;
  }
  return true;
}

// --- finding fonts --------------------------------------------------------------

ZuFontDict* ZuDefaultFontInfoImpl::FindFontByCodePage(int codePage) {
  ZuFontEnumerator fonts(Access());
  while (ZuFontDict* font = fonts.GetNextFont())
    if (CheckCodePageSupport(font, codePage)) return font;
  return nullptr;
}

// A font classified under the script wins at once, wherever it stands in the host's order. The
// first font that merely has the glyphs is remembered and used only when the whole scan finds no
// classified one.
ZuFontDict* ZuDefaultFontInfoImpl::FindFontByScript(short script) {
  IZuFontAccess* access = Access();
  if (!access) return nullptr;
  ZuFontDict* candidate = nullptr;
  {
    ZuFontEnumerator fonts(access);
    while (ZuFontDict* font = fonts.GetNextFont()) {
      // The read lock is held only for the lookup: the support test below
      // may add the font, which takes the write lock.
      bool known = false;
      ZuScriptCode recorded = 0;
      {
        ZuAutoReader hold(MultiProcessing(), fLock);
        if (ZuRuntimeFontRec* record = fList->GetEntry(font)) {
          known = true;
          recorded = record->GetWritingScript();
        }
      }
      // A font without a record is judged by what the host says of its script, which avoids filing
      // every font just to scan them.
      if (known ? recorded == script : access->ZuGetFontScript(font) == script)
        return font;
      // The glyph test asks the host about several characters, so it stops being made once a
      // candidate is found. Roman is left out, so a Roman search accepts classified fonts only.
      if (script != kZuScriptRoman && !candidate &&
          CheckScriptSupport(font, script))
        candidate = font;
    }
  }
  if (candidate) return candidate;
  // The Roman search is the last resort for every other script. Since it answers null itself when
  // it fails, the recursion goes one level deep at most.
  return script != kZuScriptRoman ? FindFontByScript(kZuScriptRoman) : nullptr;
}

// The script indexes the table directly, so the caller must have checked its range.
ZuFontDict* ZuDefaultFontInfoImpl::FindDefaultByName(short script) {
  const ZuFontDefaultsRow& roman = gFontDefaults[kZuScriptRoman];
  // For this client type the first Roman name is replaced by the second wherever it appears.
  // Script 6, whose row starts with "DejaVu Serif", is then searched for "DejaVu Sans" first.
  bool swap = ZuPlatformUtils::GetClientType() == 1 && roman.fNames[0] &&
              roman.fNames[1];
  for (const char* name : gFontDefaults[script].fNames) {
    if (!name) break;
    if (swap && std::strcmp(name, roman.fNames[0]) == 0)
      name = roman.fNames[1];
    ZuAutoReader hold(MultiProcessing(), fLock);
    ZuRuntimeFontRec* record = fList->GetEntry(name, kZuPlatformRuntime);
    // A record made from a bare name may match without having a font, so the handle is tested and
    // the search moves on to the next name when it is null.
    if (record && record->GetDict()) return record->GetDict();
  }
  return nullptr;
}

ZuFontDict* ZuDefaultFontInfoImpl::GetDefaultFont(short script) {
  if (script == kZuScriptUnknown)
    script = ZuPlatformUtils::GetSystemScript(1);
  // This check protects the table lookups below. A script outside the table has no preferred names
  // and no cache slot, so it is searched for anew on each call.
  if (script < 0 || script >= kZuFontDefaultsRows)
    return FindFontByScript(script);
  if (ZuFontDict* cached = CachedDefault(script).load(std::memory_order_acquire))
    return cached;
  ZuFontDict* found = FindDefaultByName(script);
  // The scan may fall back to a Roman font, and that font is then cached as the default of the
  // script asked for. A search that finds nothing is not cached and is repeated next time.
  if (!found) found = FindFontByScript(script);
  if (found) {
    ZuAutoWriter hold(MultiProcessing(), fLock);
    ZuFontDict* expected = nullptr;
    // A thread that got there first keeps its answer.
    if (!CachedDefault(script).compare_exchange_strong(
            expected, found, std::memory_order_acq_rel))
      found = expected;
  }
  return found;
}

// Never answers null: when every source fails, the result is an empty string.
const char* ZuDefaultFontInfoImpl::ComputeComplementaryFamilyName(
    ZuFontDict* font) {
  struct Facts {
    const char* fComplementary;
    ZuScriptCode fScript;
    bool fKnown;
  };
  Facts facts = ReadRecord(
      font,
      [](ZuRuntimeFontRec* r) {
        return Facts{r->GetComplementaryFont(), r->GetWritingScript(), true};
      },
      Facts{nullptr, 0, false});
  // The recorded name counts only if a font of that family is present; otherwise a partner is
  // chosen by script.
  if (facts.fComplementary && *facts.fComplementary &&
      SearchFamily(facts.fComplementary))
    return facts.fComplementary;

  short target = facts.fKnown && PairsWithRoman(facts.fScript)
                     ? short(kZuScriptRoman)
                     : ZuPlatformUtils::GetMainNonRomanScript();
  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
  const char* name = db ? db->GetDefault(target) : nullptr;
  if (!name) name = "";
  // The database's default is taken as it is, without checking that the family is present. The
  // search through the fonts below runs only when the database has no name to offer.
  if (*name) return name;
  if (ZuFontDict* other = GetDefaultFont(target)) {
    const char* family = ReadRecord(
        other, [](ZuRuntimeFontRec* r) { return r->GetFamilyName(); },
        static_cast<const char*>(nullptr));
    if (family) return family;
  }
  return name;
}

short ZuDefaultFontInfoImpl::RemoveWindowsLanguageSuffix(short script,
                                                         const char* name,
                                                         char* out,
                                                         int outSize,
                                                         char verify) {
  // Without a name the script goes back unchanged, and out is emptied so that the caller never
  // reads old contents.
  if (!name) {
    if (out && outSize > 0) out[0] = 0;
    return script;
  }
  // The database's classification first; names it does not know go by
  // their endings.
  if (script == kZuScriptUnknown && DatabaseEntry(name, kZuPlatformWindows)) {
    // Asking for the technology by name files a record, and the database check above limits that
    // to names the database knows. A technology other than these three leaves the script unknown,
    // to be settled by the ending.
    ZuAccessTechnology tech = GetAccessTechnology(name, kZuPlatformWindows);
    if (tech == kZuTechNone || tech == kZuTechUnicode ||
        tech == kZuTechCodePage)
      script = GetWritingScript(name, kZuPlatformWindows);
  }
  if (script == kZuScriptUnknown) script = ScriptOfSuffix(name);
  // A caller may want only the script and pass no buffer. The check also ensures that outSize - 1
  // in copyWhole can't fall below zero; with an outSize of 1 the copy is just the NUL.
  if (!out || outSize <= 0) return script;

  auto copyWhole = [&] {
    std::size_t n = strnlen(name, std::size_t(outSize) - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
  };
  // The whole name goes out first, so each early return and each refused shortening leaves a
  // complete answer in out.
  copyWhole();
  const char* suffix = LanguageSuffix(script);
  IZuFontAccess* access = Access();
  if (!suffix || !access) return script;

  // A family that bears the whole name keeps it whole.
  ZuFamilyList* list = access->ZuNewFamilyList();
  ZuFamily* family = list ? access->ZuGetNamedFamily(list, name) : nullptr;
  if (!family) {
    if (char* at = SuffixSearch(out, suffix)) {
      *at = 0;
      if (verify) {
        int quality = 4;
        // With verify, the shortened name must lead to a real font of quality below 3 that
        // supports the script. If not, the whole name is put back: "Foo CE" stays so when there is
        // no suitable "Foo".
        ZuFontDict* font = SearchFont(out, "", quality);
        if (!font || quality >= 3 || !CheckScriptSupport(font, script))
          copyWhole();
      }
    }
  }
  // The family came from the list, so it is disposed of first. Either may be null here.
  if (family) access->ZuDisposeFamily(family);
  if (list) access->ZuDisposeFamilyList(list);
  return script;
}

// --- searches -------------------------------------------------------------------

ZuFontDict* ZuDefaultFontInfoImpl::SearchFont(const char* name) {
  if (!name) return nullptr;
  ZuAutoReader hold(MultiProcessing(), fLock);
  ZuRuntimeFontRec* record = fList->SearchFont(name);
  return record ? record->GetDict() : nullptr;
}

ZuFontDict* ZuDefaultFontInfoImpl::SearchFont(const char* family,
                                              const char* style,
                                              int& quality) {
  // Set before any return, so that a missing family also reports 4, which the verify step in
  // RemoveWindowsLanguageSuffix refuses.
  quality = 4;
  if (!family) return nullptr;
  ZuAutoReader hold(MultiProcessing(), fLock);
  ZuRuntimeFontRec* record = fList->SearchFont(family, style ? style : "",
                                               quality);
  return record ? record->GetDict() : nullptr;
}

ZuFontDict* ZuDefaultFontInfoImpl::SearchFamily(const char* family) {
  if (!family) return nullptr;
  ZuAutoReader hold(MultiProcessing(), fLock);
  ZuRuntimeFontRec* record = fList->SearchFamily(family);
  return record ? record->GetDict() : nullptr;
}

// --- rebuild --------------------------------------------------------------------

void ZuDefaultFontInfoImpl::BuildFromCurrentContext() {
  // Held to the end, so no other thread sees a half-built list. This is why the loop below calls
  // ProtectedAddFont: AddFont would ask for the same lock again.
  ZuAutoWriter hold(MultiProcessing(), fLock);
  // The engine drops its old fonts before it loads the new ones, and both happen before the loop,
  // because ProtectedAddFont asks the engine which fonts are its own.
  if (IsOKAPresent(GetFontContext())) {
    if (g_OKAFuncPtrs.OKAReleaseFonts) g_OKAFuncPtrs.OKAReleaseFonts();
    if (g_OKAFuncPtrs.OKAReloadFonts) g_OKAFuncPtrs.OKAReloadFonts();
  }
  // The host's fonts may have changed: forget the defaults found among the
  // old ones.
  ZuClearFontDefaults();
  // The additions must fall between BuildBegin and BuildEnd, which mark the start and finish of
  // the rebuild for the list.
  fList->BuildBegin();
  ZuFontEnumerator fonts(Access());
  while (ZuFontDict* font = fonts.GetNextFont()) ProtectedAddFont(font);
  fList->BuildEnd();
}
