/*
 * Finds, builds and keeps the shaping engines of one composer. A character or language is first
 * turned into a script code; the code picks a slot, and an empty slot is filled by asking the host
 * for a substitute and calling the maker in gZuScriptEngines. GetFontDrivenScript can then switch
 * to the version a font needs, which joins the same slot's chain. The chains own the engines, so
 * callers borrow pointers that last until the server is destroyed.
 */
#include "composer/ZuScriptServer.h"

#include <cstring>
#include <new>

#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "composer/engines/ZuCyrillicScript.h"
#include "composer/engines/ZuGreekScript.h"
#include "composer/engines/ZuMongolianScript.h"
#include "composer/engines/ZuRomanScript.h"
#include "composer/engines/ZuThaanaScript.h"
#include "composer/engines/ZuUnknownScript.h"
#include "scripts/ZuHebrewScript.h"
#include "scripts/indic/ZuBengaliScript.h"
#include "scripts/indic/ZuBurmeseScript.h"
#include "scripts/indic/ZuDevanagariScript.h"
#include "scripts/indic/ZuGujaratiScript.h"
#include "scripts/indic/ZuGurmukhiScript.h"
#include "scripts/indic/ZuIndicScript.h"
#include "scripts/indic/ZuKannadaScript.h"
#include "scripts/indic/ZuMalayalamScript.h"
#include "scripts/indic/ZuOriyaScript.h"
#include "scripts/indic/ZuOriyaScript2.h"
#include "scripts/indic/ZuSinhaleseScript.h"
#include "scripts/indic/ZuTamilScript.h"
#include "scripts/indic/ZuTeluguScript.h"
#include "scripts/indic/ZuTibetanScript.h"
#include "scripts/joining/ZuArabicScript.h"
#include "scripts/joining/ZuSyriacScript.h"
#include "scripts/sea/ZuKhmerScript.h"
#include "scripts/sea/ZuLaotianScript.h"
#include "scripts/sea/ZuThaiScript.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuUnicodeData.h"

namespace {
IZuScript* MakeBaseScript(CalyraImpl* composer) {
  return new ZuScript(composer);
}

struct EngineLine {
  ZuScriptCode fCode;
  ZuScriptMaker fMake;
};

// One line per engine, by script code. Codes without a line get the base
// engine.
constexpr EngineLine kEngineLines[] = {
    {-2, &MakeBaseScript},
    {-1, &MakeZuUnknownScript},
    {0, &MakeZuRomanScript},
    {4, &MakeZuArabicScript},
    {5, &MakeZuHebrewScript},
    {6, &MakeZuGreekScript},
    {7, &MakeZuCyrillicScript},
    {9, &MakeZuDevanagariScript},
    {10, &MakeZuGurmukhiScript},
    {11, &MakeZuGujaratiScript},
    {12, &MakeZuOriyaScript},
    {13, &MakeZuBengaliScript},
    {14, &MakeZuTamilScript},
    {15, &MakeZuTeluguScript},
    {16, &MakeZuKannadaScript},
    {17, &MakeZuMalayalamScript},
    {18, &MakeZuSinhaleseScript},
    {19, &MakeZuBurmeseScript},
    {20, &MakeZuKhmerScript},
    {21, &MakeZuThaiScript},
    {22, &MakeZuLaotianScript},
    {26, &MakeZuTibetanScript},
    {27, &MakeZuMongolianScript},
    {86, &MakeZuSyriacScript},
    {87, &MakeZuThaanaScript},
};

// The index is code + 2: code -2 fills entry 0 and code 87 entry 89. Entries without a line stay
// null, which Build turns into the base engine.
constexpr ZuScriptEngineTable BuildEngineTable() {
  ZuScriptEngineTable table{};
  for (const EngineLine& line : kEngineLines)
    table.fMakers[line.fCode + 2] = line.fMake;
  return table;
}

bool ValidCode(int code) { return code >= -2 && code < kZuScriptSlots - 2; }
}  // namespace

ZuScriptEngineTable gZuScriptEngines = BuildEngineTable();

// Both tags must equal what the engines' GetOTScriptTag returns. Find compares them, and after a
// mismatch GetFontDrivenScript would build one more engine at every call.
ZuScriptVersionLine gZuScriptVersions[kZuScriptVersionLines] = {
    {9, ZuMakeOTTag("rkrf"), "dev2", &MakeZuNodeModelDevanagari, "deva"},
    {12, ZuMakeOTTag("haln"), "ory2", &MakeZuOriyaScript2, "orya"},
    {17, ZuMakeOTTag("pref"), "mlm2", &MakeZuMalayalamScript2, "mlym"},
};

// fCurrent is not deleted here: it points to an engine that a node of the chain owns through
// fScript.
ZuScriptList::~ZuScriptList() {
  delete fScript;
  // The chain is short (one node per engine version), so recursion is fine.
  delete fNext;
}

IZuScript* ZuScriptList::Find(const char* tag) {
  if (!tag) return nullptr;
  for (ZuScriptList* node = this; node; node = node->fNext) {
    const char* own = node->fScript ? node->fScript->GetOTScriptTag() : nullptr;
    if (own && std::strcmp(own, tag) == 0) return node->fScript;
  }
  return nullptr;
}

bool ZuScriptList::Holds(const IZuScript* engine) const {
  for (const ZuScriptList* node = this; node; node = node->fNext)
    if (node->fScript == engine) return true;
  return false;
}

int ZuScriptList::Init() { return fScript ? fScript->Init() : 0; }

ZuScriptServer::~ZuScriptServer() {
  for (ZuScriptList*& slot : fScripts) {
    delete slot;
    slot = nullptr;
  }
}

// Walks every node and resets its owned engine, not just the slot's current one, since a later
// font may switch back to another version.
void ZuScriptServer::setShaper(CalyraImpl* composer) {
  fShaper = composer;
  for (ZuScriptList* slot : fScripts)
    for (ZuScriptList* node = slot; node; node = node->Next())
      if (IZuScript* engine = node->Owned()) engine->Reset();
}

// The argument's type alone picks the overload: 5 as a short is a script code, as an unsigned
// short a language and as an unsigned int a character.
IZuScript* ZuScriptServer::GetScript(unsigned int ch) {
  return GetScript(GetCharScript(ch));
}

IZuScript* ZuScriptServer::GetScript(unsigned short language) {
  return GetScript(ZuPlatformUtils::LanguageToShapingScript(language));
}

// The slot belongs to the requested code, not to the substitute. If the host wants 4 for 5, slot 7
// holds the engine of code 4, and the host is not asked again once the slot is filled.
IZuScript* ZuScriptServer::GetScript(short code) {
  if (!ValidCode(code)) code = kZuScriptBase;
  int slot = code + 2;
  if (fScripts[slot]) return fScripts[slot]->GetScript();
  IZuScript* engine = Build(AskSubstitution(code));
  if (!engine) return nullptr;
  // List nodes come from the platform allocator.
  ZuScriptList* node = new (std::nothrow) ZuScriptList(engine);
  if (!node) {
    delete engine;
    return nullptr;
  }
  fScripts[slot] = node;
  node->Init();
  return node->GetScript();
}

// The request is filled in beforehand so that a host that leaves it alone, or a missing context,
// yields the code itself. A host that changes fUseDefault but names no script gets -1, the unknown
// engine.
short ZuScriptServer::AskSubstitution(short code) {
  ScriptSubstitutionRequest request;
  std::memset(&request, 0, sizeof request);
  request.fRequestedScript = code;
  request.fUseDefault = 1;
  request.fSubstituteScript = -1;
  IZuFontContext* context = fShaper ? fShaper->GetFontContext() : nullptr;
  IZuClientSettings* settings = context ? context->Settings() : nullptr;
  if (settings)
    settings->GetClientData(kZuSettingsClassAll,
                            kZuSettingsCodeScriptSubstitution, &request,
                            int(sizeof request));
  return request.fUseDefault != 1 ? request.fSubstituteScript : code;
}

IZuScript* ZuScriptServer::Build(short code) {
  // Checked again because the code may now be the host's answer, which could lie outside the
  // table.
  if (!ValidCode(code)) code = kZuScriptBase;
  ZuScriptMaker make = gZuScriptEngines.fMakers[code + 2];
  return make ? make(fShaper) : MakeBaseScript(fShaper);
}

// Tries the engine's own slot first and scans the rest only if that fails: an engine with ID 9 is
// expected in slot 11, but sits in slot 7 if it was substituted for code 5.
int ZuScriptServer::SlotHolding(const IZuScript* engine, int preferred) const {
  if (preferred >= 0 && preferred < kZuScriptSlots && fScripts[preferred] &&
      fScripts[preferred]->Holds(engine))
    return preferred;
  for (int slot = 0; slot < kZuScriptSlots; ++slot)
    if (fScripts[slot] && fScripts[slot]->Holds(engine)) return slot;
  return -1;
}

// Without a font or font access the first version is chosen. Where no switch is possible, because
// the script has no version line, no slot holds the engine or the build fails, the caller gets its
// own engine back.
IZuScript* ZuScriptServer::GetFontDrivenScript(IZuScript* engine,
                                               ZuFontDict* font) {
  if (!engine) return nullptr;
  int id = engine->GetScriptID();
  const ZuScriptVersionLine* line = nullptr;
  for (const ZuScriptVersionLine& l : gZuScriptVersions)
    if (l.fCode == id) line = &l;
  if (!line) return engine;
  // The chain that holds the engine: its own code's, or the slot a host
  // substitution stored it in.
  int slot = SlotHolding(engine, id + 2);
  if (slot < 0) return engine;
  IZuFontAccess* access = fShaper ? fShaper->Access() : nullptr;
  bool second = access && font &&
                access->ZuHasOTFeature(font, line->fProbeFeature,
                                       line->fSecondTag, nullptr);
  const char* wanted = second ? line->fSecondTag : line->fFirstTag;
  ZuScriptList* head = fScripts[slot];
  if (IZuScript* found = head->Find(wanted)) {
    // Set on the head, whichever node owns the engine, because GetScript reads the current engine
    // from the head alone.
    head->SetCurrent(found);
    return found;
  }
  ZuScriptMaker make =
      second ? line->fMakeSecond : gZuScriptEngines.fMakers[id + 2];
  if (!make) return engine;
  IZuScript* built = make(fShaper);
  if (!built) return engine;
  // The new node goes in front and starts with its own engine as current, so the slot's next
  // GetScript returns this version; the older nodes stay for reuse.
  ZuScriptList* node = new (std::nothrow) ZuScriptList(built, head);
  if (!node) {
    delete built;
    return engine;
  }
  fScripts[slot] = node;
  node->Init();
  return built;
}

short ZuScriptServer::GetCharScript(unsigned int ch) {
  int16_t script = 0;
  int size = int(sizeof script);
  if (ZuUDGetCharacterProperty(ch, ZuUDScript, &script, &size) != kZuUDOK)
    return 0;
  return script;
}

// GetScript does not fold codes itself. With the table as built and no substitution, 31 passed
// directly gets the base engine, while folded to 4 it gets the Arabic one.
short ZuScriptServer::MapToRealScript(short code) {
  switch (code) {
    case 8:
    case 31:
      return 4;
    case 25:
      return 2;
    case 29:
    case 30:
    case 32:
    case 79:
    case 81:
    case 82:
    case 83:
    case 85:
      return 0;
    case 84:
      return 7;
    default:
      return code;
  }
}
