// The keyboard-manager base class and its singleton.
#include "zuvari/ZuKeyboardMgr.h"

#include "fonts/ZuFontEnumerator.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/Zuvari.h"

namespace {

// Owns the singleton. The first call of GetZuKeyboardMgr fills it and ReleaseZuKeyboardMgr empties
// it, after which the next call makes a new manager.
std::atomic<ZuKeyboardMgr*> gKeyboardMgr{nullptr};

// The manager whose initialisation this thread is running: calls made from
// within it return at once instead of waiting for themselves.
thread_local const ZuKeyboardMgr* tInitializing = nullptr;

// The answer of GetCurrentKeyboardCodepage when the current keyboard has no record.
// TranslateKBInputToUnicode passes it on to the translator like a recorded page.
constexpr int kNoKeyboardCodePage = 88591;

// Any system script other than Hebrew gives Arabic, so the result can be stored as the last
// right-to-left script without a further test.
ZuScriptCode FirstRTLScript() {
  return ZuPlatformUtils::GetSystemScript(1) == kZuScriptHebrew
             ? kZuScriptHebrew
             : kZuScriptArabic;
}

// The keyboard of the matching record with the largest stamp above 0, the
// first on a tie; null when none was used.
template <class Match>
void* LatestUsed(const ZuVector<KeyboardData>& keyboards, Match match) {
  int best = -1;
  // The strict comparison keeps the earlier record on a tie: with stamps 0, 4, 7, 7, all matching,
  // index 2 is chosen. ChosenRecord settles ties the other way.
  for (int i = 0; i < keyboards.Size(); ++i) {
    const KeyboardData& k = keyboards[i];
    if (match(k) && k.fLastUsed > 0 &&
        (best < 0 || k.fLastUsed > keyboards[best].fLastUsed))
      best = i;
  }
  return best >= 0 ? keyboards[best].fKeyboard : nullptr;
}

}  // namespace

ZuKeyboardMgr::ZuKeyboardMgr() {
  // As initialisation sets it, for the operations that read it first.
  fLastRTLScript = FirstRTLScript();
}

ZuKeyboardMgr::~ZuKeyboardMgr() {
  ResetPrefFaces();
  fKeyboards.Clear();
  Term();
}

// mgr is null when the exchange is tried. If another thread was first, the failed exchange loads
// that thread's manager into mgr, which is then returned in place of the one made here.
ZuKeyboardMgr* ZuKeyboardMgr::GetZuKeyboardMgr() {
  ZuKeyboardMgr* mgr = gKeyboardMgr.load(std::memory_order_acquire);
  if (mgr) return mgr;
  ZuKeyboardMgr* made = new ZuKeyboardMgr;
  if (!made) return nullptr;
  // Two first callers at once: one manager wins, the other is dropped.
  if (!gKeyboardMgr.compare_exchange_strong(mgr, made,
                                            std::memory_order_acq_rel)) {
    delete made;
    return mgr;
  }
  return made;
}

// The pointer is taken out before the delete, so a later call cannot pick up the dying manager
// from the global. Pointers that callers still hold become invalid.
void ZuKeyboardMgr::ReleaseZuKeyboardMgr() {
  delete gKeyboardMgr.exchange(nullptr, std::memory_order_acq_rel);
}

void ZuKeyboardMgr::Init(IZuMultiProcessing* mp) {
  // The old mutex has to go back to the fMP that made it, so this comes before fMP is replaced.
  Term();
  fMP = mp;
  if (fMP) fMutex = fMP->NewMutex();
}

// A mutex exists only if fMP made it, so testing fMutex is enough before fMP is used. A second
// call does nothing.
void ZuKeyboardMgr::Term() {
  if (fMutex) fMP->DisposeMutex(fMutex);
  fMutex = nullptr;
}

// Double-checked: the first load spares later calls the mutex, and the second catches a thread
// that waited while another did the work. The public operations call this first, so it must
// tolerate being entered again from CurrentRecord below.
void ZuKeyboardMgr::Initialize() {
  if (fInitialized.load(std::memory_order_acquire)) return;
  if (tInitializing == this) return;
  ZuAutoMutex hold(fMP, fMutex);
  if (fInitialized.load(std::memory_order_acquire)) return;
  // Kept and put back at the end, so that an initialisation of one manager nested in that of
  // another leaves the outer one still marked.
  const ZuKeyboardMgr* outer = tInitializing;
  tInitializing = this;
  fInitializing.store(true, std::memory_order_relaxed);
  fCounter = 0;
  fLastLTRScript = kZuScriptRoman;
  fLastRTLScript = FirstRTLScript();
  fLangChangedStamp = fFaceChangedStamp = fFaceUsedStamp = 0;
  fSelectionChangedStamp = fKeyboardChangedStamp = 0;
  int r = CurrentRecord();
  // The counter has just been reset, so the keyboard current at the start gets stamp 1 and ranks
  // above records whose stamp is 0.
  if (r >= 0) fKeyboards[r].fLastUsed = NextStamp();
  fInitializing.store(false, std::memory_order_relaxed);
  tInitializing = outer;
  // Stored last and with release order: a thread that reads true without taking the mutex also
  // sees the fields set above.
  fInitialized.store(true, std::memory_order_release);
}

// Incremented before use, so the first stamp is 1 and 0 stays free to mean "never happened", which
// LatestUsed and GetLastChangeType rely on.
uint32_t ZuKeyboardMgr::NextStamp() { return ++fCounter; }

// A null keyboard has no record, so callers can pass on GetCurrentKeyboard unchecked and need only
// test for a negative index.
int ZuKeyboardMgr::RecordIndex(void* keyboard) {
  if (!keyboard) return -1;
  for (int i = 0; i < fKeyboards.Size(); ++i)
    if (fKeyboards[i].fKeyboard == keyboard) return i;
  return -1;
}

int ZuKeyboardMgr::CurrentRecord() { return RecordIndex(GetCurrentKeyboard()); }

// The result points into fKeyboards, so writing through it changes the record itself. Do not keep
// it across changes to the list.
KeyboardData* ZuKeyboardMgr::SearchKeyboardData(void* keyboard) {
  int r = RecordIndex(keyboard);
  return r >= 0 ? &fKeyboards[r] : nullptr;
}

KeyboardData* ZuKeyboardMgr::GetKeyboardData(void* keyboard) {
  return SearchKeyboardData(keyboard);
}

// Among the script's records the latest used one flagged default, else the
// latest used one; a later record wins a tie.
int ZuKeyboardMgr::ChosenRecord(short script) {
  int flagged = -1, any = -1;
  for (int i = 0; i < fKeyboards.Size(); ++i) {
    const KeyboardData& k = fKeyboards[i];
    if (k.fScript != script) continue;
    if (k.fDefaultForScript &&
        (flagged < 0 || k.fLastUsed >= fKeyboards[flagged].fLastUsed))
      flagged = i;
    if (any < 0 || k.fLastUsed >= fKeyboards[any].fLastUsed) any = i;
  }
  // The flag outweighs recency: of an unflagged record stamped 5 and a flagged one stamped 0, the
  // flagged one is chosen.
  return flagged >= 0 ? flagged : any;
}

// A null font or an absent font info service counts as no support, which sends CheckFont to the
// keyboard's preferred face.
bool ZuKeyboardMgr::Supports(ZuFontDict* font, short script) {
  IZuFontInfo* info = ZuvariFontInfo();
  return font && info && info->CheckScriptSupport(font, script);
}

// With no current keyboard there is no current record either, so the queries built on it give
// their defaults, such as Roman for the script.
void* ZuKeyboardMgr::GetCurrentKeyboard() { return nullptr; }

void ZuKeyboardMgr::SetCurrentKeyboard(void*) {}

ZuScriptCode ZuKeyboardMgr::GetCurrentKeyboardScript() {
  Initialize();
  int r = CurrentRecord();
  return r >= 0 ? fKeyboards[r].fScript : ZuScriptCode(kZuScriptRoman);
}

int ZuKeyboardMgr::GetCurrentKeyboardCodepage() {
  Initialize();
  int r = CurrentRecord();
  return r >= 0 ? fKeyboards[r].fCodePage : kNoKeyboardCodePage;
}

// Falls back step by step: the current keyboard if it already has the script, the script's chosen
// record, the Roman one, then the first record. A current keyboard without a record counts as
// Roman here.
void* ZuKeyboardMgr::GetPrefKeyboardForScript(short script) {
  Initialize();
  void* current = GetCurrentKeyboard();
  if (current && GetCurrentKeyboardScript() == script) return current;
  int r = ChosenRecord(script);
  if (r < 0 && script != kZuScriptRoman) r = ChosenRecord(kZuScriptRoman);
  if (r < 0 && fKeyboards.Size() > 0) r = 0;
  return r >= 0 ? fKeyboards[r].fKeyboard : nullptr;
}

// False means that no record has the script, not that nothing changed: the Roman fallback may have
// been made current, without a new stamp. A keyboard that already has the script is not stamped
// again either.
bool ZuKeyboardMgr::SetCurrentKeyboardScript(short script) {
  Initialize();
  if (GetCurrentKeyboard() && GetCurrentKeyboardScript() == script) return true;
  int r = ChosenRecord(script);
  if (r < 0) {
    // Never hand the host a null keyboard.
    if (void* fallback = GetPrefKeyboardForScript(kZuScriptRoman))
      SetCurrentKeyboard(fallback);
    return false;
  }
  void* keyboard = fKeyboards[r].fKeyboard;
  SetCurrentKeyboard(keyboard);
  uint32_t stamp = NextStamp();
  // Looked up again by keyboard, since the index found before SetCurrentKeyboard may not hold
  // after it.
  r = RecordIndex(keyboard);
  if (r >= 0) fKeyboards[r].fLastUsed = stamp;
  return true;
}

bool ZuKeyboardMgr::IsCurrentKeyboardRTL() {
  Initialize();
  return ZuPlatformUtils::IsRTLScript(GetCurrentKeyboardScript());
}

// A font that lacks the current script changes nothing. Otherwise the last script of its direction
// is noted even when the keyboard has no record to update.
void ZuKeyboardMgr::FaceUsed(ZuFontDict* font, unsigned short language) {
  Initialize();
  ZuScriptCode script = GetCurrentKeyboardScript();
  if (!Supports(font, script)) return;
  if (ZuPlatformUtils::IsRTLScript(script))
    fLastRTLScript = script;
  else
    fLastLTRScript = script;
  int r = CurrentRecord();
  if (r < 0) return;
  KeyboardData& k = fKeyboards[r];
  k.fPrefFace = font;
  k.fPrefLanguage = language;
  // One stamp serves both, so the record's last use and the face-used event rank equally against
  // later events.
  k.fLastUsed = fFaceUsedStamp = NextStamp();
}

void ZuKeyboardMgr::ResetPrefFaces() {
  for (int i = 0; i < fKeyboards.Size(); ++i) {
    fKeyboards[i].fPrefFace = nullptr;
    fKeyboards[i].fPrefLanguage = 0;
  }
}

ZuFontDict* ZuKeyboardMgr::GetCurrentKeyboardPrefFace() {
  Initialize();
  int r = CurrentRecord();
  if (r < 0) return nullptr;
  // Filled on first demand, and again after ResetPrefFaces. If no default face is found the field
  // stays null and the next call asks again.
  if (!fKeyboards[r].fPrefFace) {
    void* keyboard = fKeyboards[r].fKeyboard;
    ZuFontDict* face = GetDefaultPrefsForFace(fKeyboards[r].fScript);
    r = RecordIndex(keyboard);
    if (r < 0) return face;
    fKeyboards[r].fPrefFace = face;
  }
  return fKeyboards[r].fPrefFace;
}

unsigned short ZuKeyboardMgr::GetCurrentKeyboardPrefLanguage() {
  Initialize();
  int r = CurrentRecord();
  if (r < 0) return 0;
  ZuLanguageCode& language = fKeyboards[r].fPrefLanguage;
  // Languages whose low byte is 1 are reduced to 1, as 0x0801 is. As language is a reference, the
  // record is changed too.
  if ((language & 0xFF) == 1) language = 1;
  return language;
}

ZuFontDict* ZuKeyboardMgr::GetCurrentKeyboardCompatibleFaceByEnum() {
  Initialize();
  IZuFontAccess* access = ZuvariFontAccess();
  IZuFontInfo* info = ZuvariFontInfo();
  // Without a current record the script would read as Roman, so this returns before searching for
  // a font the keyboard did not ask for.
  if (CurrentRecord() < 0 || !access || !info) return nullptr;
  ZuScriptCode script = GetCurrentKeyboardScript();
  ZuFontEnumerator fonts(access);
  while (ZuFontDict* font = fonts.GetNextFont())
    if (info->CheckScriptSupport(font, script)) return font;
  return nullptr;
}

bool ZuKeyboardMgr::SetScriptCompatibleKeyboard(ZuFontDict* font) {
  IZuFontAccess* access = ZuvariFontAccess();
  if (!font || !access) return false;
  return SetCurrentKeyboardScript(access->ZuGetFontScript(font));
}

unsigned int ZuKeyboardMgr::TranslateKBInputToUnicode(char byte,
                                                      ZuFontDict* font,
                                                      bool& ok) {
  Initialize();
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  if (!to) {
    ok = false;
    return 0;
  }
  char in = byte;
  unsigned int out = 0;
  // Holds the room in out on the way in and the number of characters written on the way back.
  int produced = 1;
  int result = to->Translate(0, GetCurrentKeyboardCodepage(), font, &in, 1,
                             &out, produced);
  // Tells whether there was a translator, not whether the byte gave a character; when none is
  // produced the result is 0.
  ok = result != kTranscodeNoTranslator;
  return produced > 0 ? out : 0;
}

unsigned short ZuKeyboardMgr::CheckLanguage(unsigned short language,
                                            bool store) {
  Initialize();
  if (CurrentRecord() < 0) return language;
  ZuScriptCode script = GetCurrentKeyboardScript();
  unsigned short answer = language;
  // The given language is kept if it fits the keyboard's script, or if the preferred one does not
  // fit either; only a fitting preference replaces it.
  if (ZuPlatformUtils::LanguageToScript(language) != script) {
    unsigned short preferred = GetCurrentKeyboardPrefLanguage();
    if (ZuPlatformUtils::LanguageToScript(preferred) == script)
      answer = preferred;
  }
  if (store) {
    int r = CurrentRecord();
    if (r >= 0) fKeyboards[r].fPrefLanguage = answer;
  }
  return answer;
}

// Even with store false, falling back to the preferred face can fill that field in the current
// record.
ZuFontDict* ZuKeyboardMgr::CheckFont(ZuFontDict* font, bool store) {
  Initialize();
  ZuFontDict* answer = Supports(font, GetCurrentKeyboardScript())
                           ? font
                           : GetCurrentKeyboardPrefFace();
  if (store) {
    int r = CurrentRecord();
    if (r >= 0) fKeyboards[r].fPrefFace = answer;
  }
  return answer;
}

// True only if the font supports exactly one of the keyboards' scripts. With keyboards for Roman,
// Roman and Arabic and a font that has both scripts, the second is skipped and the third returns
// false.
bool ZuKeyboardMgr::IsMonoscriptFont(ZuFontDict* font) {
  Initialize();
  // Distinct scripts: two keyboards of one script still make one.
  bool found = false;
  ZuScriptCode first = kZuScriptNone;
  for (int i = 0; i < fKeyboards.Size(); ++i) {
    ZuScriptCode script = fKeyboards[i].fScript;
    if (found && script == first) continue;
    if (!Supports(font, script)) continue;
    if (found) return false;
    found = true;
    first = script;
  }
  return found;
}

// A null font matches the records that have no preferred face yet.
void* ZuKeyboardMgr::GetLastKeyboardForFace(ZuFontDict* font) {
  Initialize();
  return LatestUsed(fKeyboards,
                    [font](const KeyboardData& k) { return k.fPrefFace == font; });
}

void* ZuKeyboardMgr::GetLastKeyboardForLang(unsigned short language) {
  Initialize();
  return LatestUsed(fKeyboards, [language](const KeyboardData& k) {
    return k.fPrefLanguage == language;
  });
}

ZuFontDict* ZuKeyboardMgr::GetDefaultPrefsForFace(short script) {
  IZuFontInfo* info = ZuvariFontInfo();
  return info ? info->GetDefaultFont(script) : nullptr;
}

void ZuKeyboardMgr::FaceChanged() {
  Initialize();
  fFaceChangedStamp = NextStamp();
}

void ZuKeyboardMgr::LangChanged() {
  Initialize();
  fLangChangedStamp = NextStamp();
}

void ZuKeyboardMgr::KeyboardChanged() {
  Initialize();
  fKeyboardChangedStamp = NextStamp();
}

void ZuKeyboardMgr::SelectionChanged() {
  Initialize();
  fSelectionChangedStamp = NextStamp();
}

void ZuKeyboardMgr::Synchronized() {
  Initialize();
  // One stamp shared by all five events makes them tie, so GetLastChangeType reports no change
  // until a newer event is stamped.
  uint32_t stamp = NextStamp();
  fLangChangedStamp = fFaceChangedStamp = fFaceUsedStamp = stamp;
  fSelectionChangedStamp = fKeyboardChangedStamp = stamp;
}

KeyboardChangeType ZuKeyboardMgr::GetLastChangeType() {
  Initialize();
  uint32_t best = fLangChangedStamp;
  KeyboardChangeType type =
      best > 0 ? kKeyboardLanguageChanged : kKeyboardNoChange;
  const struct {
    uint32_t stamp;
    KeyboardChangeType type;
  } later[] = {
      {fFaceChangedStamp, kKeyboardFaceChanged},
      {fFaceUsedStamp, kKeyboardFaceUsed},
      {fSelectionChangedStamp, kKeyboardSelectionChanged},
      {fKeyboardChangedStamp, kKeyboardKeyboardChanged},
  };
  // A tie for the largest stamp means no change, but best is kept so that a later, larger stamp
  // can still win. Stamps 4, 6, 6, 2, 5 give no change; with 7 in last place the answer is the
  // keyboard change.
  for (const auto& c : later) {
    if (c.stamp > best) {
      best = c.stamp;
      type = c.type;
    } else if (c.stamp == best) {
      type = kKeyboardNoChange;
    }
  }
  return type;
}

// The script is read before GetPrefKeyboardForScript initialises the manager, hence the value set
// in the constructor.
void* ZuKeyboardMgr::GetLastKeyboardForDir(bool rtl) {
  return GetPrefKeyboardForScript(rtl ? fLastRTLScript : fLastLTRScript);
}
