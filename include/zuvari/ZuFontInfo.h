// Per-font facts: writing script, access technology, code page,
// complementary, substitute and default fonts, searches by name.
#pragma once

#include <cstdint>

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuTypes.h"

// Which font class and which encoding serve a font.
typedef int16_t ZuAccessTechnology;
enum : ZuAccessTechnology {
  kZuTechNone = 0,
  kZuTechSahvar = 1,      // legacy Arabic Sahvar encoding
  kZuTechFendri = 2,      // legacy Arabic Fendri encoding
  kZuTechUnicode = 4,     // Unicode font
  kZuTechCodePage = 5,    // 8-bit code-page font
  kZuTechSimpArabic = 6,  // simplified Arabic encoding
  kZuTechWin31 = 7,       // Windows 3.1 font
  kZuTechOKA = 8,         // shaped by the external Arabic engine
};

class ZU_EXPORT IZuFontInfo : public ZuFontContextComponent {
 public:
  virtual void BuildFromCurrentContext() = 0;
  virtual ZuScriptCode GetWritingScript(ZuFontDict* font) = 0;
  virtual ZuAccessTechnology GetAccessTechnology(ZuFontDict* font) = 0;
  virtual ZuCodePage GetCodePage(ZuFontDict* font) = 0;
  virtual ZuFontDict* GetComplementaryFont(ZuFontDict* font) = 0;
  virtual void SetComplementaryFont(ZuFontDict* font, ZuFontDict* other) = 0;
  virtual const char* GetComplementaryFamilyName(ZuFontDict* font) = 0;
  virtual const char* GetSubstituteFontName(ZuFontDict* font) = 0;
  virtual const char* ComputeComplementaryFamilyName(ZuFontDict* font) = 0;
  // The name forms take a font name and a platform.
  virtual ZuScriptCode GetWritingScript(const char* name, short platform) = 0;
  virtual ZuAccessTechnology GetAccessTechnology(const char* name,
                                                 short platform) = 0;
  virtual ZuCodePage GetCodePage(const char* name, short platform) = 0;
  virtual const char* GetComplementaryFamilyName(const char* name,
                                                 short platform) = 0;
  virtual const char* GetSubstituteFontName(const char* name,
                                            short platform) = 0;
  virtual bool CheckScriptSupport(ZuFontDict* font, short script) = 0;
  virtual bool CheckCodePageSupport(ZuFontDict* font, int codePage) = 0;
  virtual ZuFontDict* FindFontByScript(short script) = 0;
  virtual ZuFontDict* FindFontByCodePage(int codePage) = 0;
  // Writes the name without its language suffix into out (outSize bytes,
  // never more) and answers the script.
  virtual short RemoveWindowsLanguageSuffix(short script, const char* name,
                                            char* out, int outSize,
                                            char verify) = 0;
  virtual ZuFontDict* GetDefaultFont(short script) = 0;
  virtual ZuFontDict* SearchFont(const char* name) = 0;
  virtual ZuFontDict* SearchFont(const char* family, const char* style,
                                 int& quality) = 0;
  virtual ZuFontDict* SearchFamily(const char* family) = 0;
  virtual bool HasTessils(ZuFontDict* font) { return false; }
};
