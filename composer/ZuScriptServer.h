// A composer's script engines: built on first use, one per script code, kept
// for the composer's life. The host may have the engine of one script built
// for another through its client settings, and Devanagari, Oriya and
// Malayalam switch between two engine versions by the features of the font.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

class CalyraImpl;
class IZuScript;

// Slot = script code + 2: codes -2..89.
constexpr int kZuScriptSlots = 92;
constexpr ZuScriptCode kZuScriptBase = -2;

// Makes an engine for a composer; null when memory runs out.
typedef IZuScript* (*ZuScriptMaker)(CalyraImpl* composer);

// The engine of every script code. Codes without an engine of their own
// (and unfilled entries) build the base engine.
struct ZuScriptEngineTable {
  ZuScriptMaker fMakers[kZuScriptSlots];
};
extern ZuScriptEngineTable gZuScriptEngines;

// The scripts with two engine versions: the first version is the script's
// entry in gZuScriptEngines, the second is built when the font has the probe
// feature for the second version's script tag. A null maker leaves the
// engine as it is.
struct ZuScriptVersionLine {
  ZuScriptCode fCode;
  ZuOTTag fProbeFeature;
  const char* fSecondTag;
  ZuScriptMaker fMakeSecond;
  const char* fFirstTag;
};
constexpr int kZuScriptVersionLines = 3;
extern ZuScriptVersionLine gZuScriptVersions[kZuScriptVersionLines];

// A chain of engine versions for one slot; each node owns its engine and the
// next (older) node.
class ZuScriptList {
 public:
  explicit ZuScriptList(IZuScript* engine, ZuScriptList* next = nullptr)
      : fScript(engine), fCurrent(engine), fNext(next) {}
  virtual ~ZuScriptList();
  ZuScriptList(const ZuScriptList&) = delete;
  ZuScriptList& operator=(const ZuScriptList&) = delete;

  // The first engine of the chain whose OpenType script tag is tag.
  virtual IZuScript* Find(const char* tag);
  // Whether the chain owns engine.
  bool Holds(const IZuScript* engine) const;

  int Init();
  IZuScript* GetScript() const { return fCurrent; }
  void SetCurrent(IZuScript* engine) { fCurrent = engine; }
  IZuScript* Owned() const { return fScript; }
  ZuScriptList* Next() const { return fNext; }

 private:
  IZuScript* fScript;
  IZuScript* fCurrent;
  ZuScriptList* fNext;
};

class ZuScriptServer {
 public:
  explicit ZuScriptServer(CalyraImpl* composer) : fShaper(composer) {}
  virtual ~ZuScriptServer();
  ZuScriptServer(const ZuScriptServer&) = delete;
  ZuScriptServer& operator=(const ZuScriptServer&) = delete;

  // Called at the start of every shaping attempt: every engine built so
  // far is reset, so none carries state from an earlier line or attempt.
  virtual void setShaper(CalyraImpl* composer);
  // The engine of the character's script.
  virtual IZuScript* GetScript(unsigned int ch);
  // The engine that shapes the language.
  virtual IZuScript* GetScript(unsigned short language);
  // The slot's current engine, built on first use; a code outside -2..89
  // gets the base engine's slot. Null when the engine cannot be made (the
  // slot stays empty).
  virtual IZuScript* GetScript(short code);
  // The version of the engine that suits the font.
  virtual IZuScript* GetFontDrivenScript(IZuScript* engine, ZuFontDict* font);

  // The character's script code (character property 11), 0 when the query
  // fails.
  static short GetCharScript(unsigned int ch);
  // Folds alias codes onto engine codes.
  static short MapToRealScript(short code);

  CalyraImpl* GetShaper() const { return fShaper; }
  // The head of a slot's chain (null while empty).
  ZuScriptList* Slot(int slot) const {
    return slot >= 0 && slot < kZuScriptSlots ? fScripts[slot] : nullptr;
  }

 private:
  // The code whose engine the host wants for code (the code itself unless
  // it substitutes).
  short AskSubstitution(short code);
  IZuScript* Build(short code);
  int SlotHolding(const IZuScript* engine, int preferred) const;

  CalyraImpl* fShaper;
  ZuScriptList* fScripts[kZuScriptSlots] = {};
};
