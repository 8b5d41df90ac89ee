// The keyboard-manager base class: one record per keyboard, the stamps of
// keyboard, language, selection and face changes, the choice of keyboards
// per script, direction, face or language, faces compatible with the
// current keyboard, and keyboard bytes to Unicode.
//
// The host derives its own manager: it overrides GetCurrentKeyboard and
// SetCurrentKeyboard and fills fKeyboards with its keyboards. The base class
// never adds a record and its current keyboard is null.
//
// ZuvariInitialize returns the process-wide singleton of GetZuKeyboardMgr.
// That singleton is the base class, without keyboards: it gives the answers
// of a manager without records, and the library itself never calls it. A
// host with keyboards makes and uses its own derived object; there is no way
// to install it as the singleton.
//
// Fonts are asked about through the global font context (ZuvariFontInfo,
// ZuvariFontAccess); without one every font supports no script and the face
// queries answer null.
#pragma once

#include <atomic>
#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"
#include "zuvari/ZuVector.h"

class IZuMultiProcessing;

// One keyboard of the host.
struct KeyboardData : public ZuClass {
  KeyboardData(void* keyboard, ZuScriptCode script)
      : fKeyboard(keyboard), fScript(script) {}

  void* fKeyboard;
  ZuScriptCode fScript;
  int32_t fCodePage = 0;
  uint32_t fLastUsed = 0;  // stamp of the last use; 0: never used
  ZuFontDict* fPrefFace = nullptr;
  ZuLanguageCode fPrefLanguage = 0;
  uint8_t fDefaultForScript = 0;  // preferred among the script's keyboards
};

enum KeyboardChangeType : int {
  kKeyboardNoChange = 0,  // nothing changed yet, or a tie
  kKeyboardLanguageChanged = 1,
  kKeyboardFaceChanged = 2,
  kKeyboardFaceUsed = 3,
  kKeyboardSelectionChanged = 4,
  kKeyboardKeyboardChanged = 5,
};

class ZU_EXPORT ZuKeyboardMgr : public ZuClass {
 public:
  ZuKeyboardMgr();
  // Clears the preferences, frees the records and disposes the mutex.
  virtual ~ZuKeyboardMgr();
  ZuKeyboardMgr(const ZuKeyboardMgr&) = delete;
  ZuKeyboardMgr& operator=(const ZuKeyboardMgr&) = delete;

  // The host's current keyboard handle (base class: null) and the switch to
  // another (base class: nothing).
  virtual void* GetCurrentKeyboard();
  virtual void SetCurrentKeyboard(void* keyboard);
  // Facts of the current keyboard's record: script 0, code page 88591
  // without one.
  virtual ZuScriptCode GetCurrentKeyboardScript();
  virtual int GetCurrentKeyboardCodepage();
  // The current keyboard when it has the script; else the keyboard chosen
  // for the script (flagged default first, then the latest used, a later
  // record winning a tie); else, for a script other than 0, the one chosen
  // for script 0; else the first record's; null without records.
  virtual void* GetPrefKeyboardForScript(short script);
  // Switches to the keyboard chosen for the script and answers true (true
  // at once when the current keyboard has it); without a keyboard of the
  // script switches to the preferred one of script 0 and answers false.
  virtual bool SetCurrentKeyboardScript(short script);
  virtual bool IsCurrentKeyboardRTL();
  // When the font supports the current keyboard's script: remembers the
  // script as the last one of its direction and, with a record, the font
  // and language as the keyboard's preferences, and stamps the use.
  virtual void FaceUsed(ZuFontDict* font, unsigned short language);
  // Clears every record's preferred face and language.
  virtual void ResetPrefFaces();
  // The current record's preferred face, first set to the script's default
  // font when empty; null without a record.
  virtual ZuFontDict* GetCurrentKeyboardPrefFace();
  // The current record's preferred language (0 without a record); one whose
  // low byte is 1 is stored and answered as 1.
  virtual unsigned short GetCurrentKeyboardPrefLanguage();
  // The first font of the host's enumeration that supports the current
  // keyboard's script; null without a record or such a font.
  virtual ZuFontDict* GetCurrentKeyboardCompatibleFaceByEnum();
  // SetCurrentKeyboardScript of the font's host script; false without font
  // access.
  virtual bool SetScriptCompatibleKeyboard(ZuFontDict* font);
  // The byte in the current keyboard's code page (and the font) as one code
  // point, 0 when nothing was produced; ok is false only when no translator
  // serves it.
  virtual unsigned int TranslateKBInputToUnicode(char byte, ZuFontDict* font,
                                                 bool& ok);
  // The language when its script is the keyboard's, else the keyboard's
  // preferred language when that one's is, else the language; with store
  // the answer becomes the preferred language.
  virtual unsigned short CheckLanguage(unsigned short language, bool store);
  // The font when it supports the keyboard's script, else the preferred
  // face; with store the answer becomes the preferred face.
  virtual ZuFontDict* CheckFont(ZuFontDict* font, bool store);
  // True when the font supports the script of the records of exactly one
  // script.
  virtual bool IsMonoscriptFont(ZuFontDict* font);
  // The keyboard with the latest use among those whose preferred face
  // (language) matches; null when none was used.
  virtual void* GetLastKeyboardForFace(ZuFontDict* font);
  virtual void* GetLastKeyboardForLang(unsigned short language);
  // The script's default font (null without font information).
  virtual ZuFontDict* GetDefaultPrefsForFace(short script);
  // Change stamps.
  virtual void FaceChanged();
  virtual void LangChanged();
  virtual void KeyboardChanged();
  virtual void SelectionChanged();
  // Stamps all five at once: nothing changed last.
  virtual void Synchronized();
  // The latest change; kKeyboardNoChange on a tie.
  virtual KeyboardChangeType GetLastChangeType();
  // The preferred keyboard of the last right-to-left (left-to-right)
  // script a face was used with.
  virtual void* GetLastKeyboardForDir(bool rtl);

  // With mp, initialisation runs under a mutex of the manager's own; a
  // second Init replaces it.
  void Init(IZuMultiProcessing* mp);
  void Term();
  // Sets the stamps and the last scripts up once; every operation but a few
  // calls it. A call made from within it returns at once; a call from
  // another thread waits for it (with a mutex from Init).
  void Initialize();
  // The record of a keyboard handle, or null.
  KeyboardData* SearchKeyboardData(void* keyboard);
  KeyboardData* GetKeyboardData(void* keyboard);

  // The singleton: made on the first call (null when memory runs out), and
  // deleted.
  static ZuKeyboardMgr* GetZuKeyboardMgr();
  static void ReleaseZuKeyboardMgr();

 private:
  // Indices into fKeyboards, -1 for none. Records are found again after
  // every call to an operation the host may override, since the host may
  // change its records there.
  int ChosenRecord(short script);
  int RecordIndex(void* keyboard);
  int CurrentRecord();
  bool Supports(ZuFontDict* font, short script);
  uint32_t NextStamp();

  ZuMutex* fMutex = nullptr;
  IZuMultiProcessing* fMP = nullptr;
  std::atomic<bool> fInitialized{false};
  std::atomic<bool> fInitializing{false};
  uint32_t fCounter = 0;
  ZuScriptCode fLastRTLScript = 4;
  ZuScriptCode fLastLTRScript = 0;
  uint32_t fLangChangedStamp = 0;
  uint32_t fFaceChangedStamp = 0;
  uint32_t fFaceUsedStamp = 0;
  uint32_t fSelectionChangedStamp = 0;
  uint32_t fKeyboardChangedStamp = 0;

 protected:
  // The host's keyboards.
  ZuVector<KeyboardData> fKeyboards;
};
