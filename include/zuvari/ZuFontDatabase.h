// The font database: classifies legacy fonts by name (encoding type, and so
// writing script, code page and access technology; Windows 3.1 flag;
// complementary and substitute fonts), read from a main and a user file or
// from the database built into the library. A process-wide singleton,
// loaded once on its first lookup.
#pragma once

#include "zuvari/ZuFontList.h"
#include "zuvari/ZuMem.h"

class ZuPath;
class IZuMultiProcessing;

// The main path that selects the built-in database.
constexpr char kZuDefaultFontDBPath[] = "UseDefaultDBDorvek";

// The host's default font names per script group.
struct FontDBDefaults {
  char fRoman[128];
  char fArabic[128];
  char fHebrew[128];
  char fCentralEuropean[128];
  char fCyrillic[128];
  char fGreek[128];
  char fTurkish[128];
  char fBaltic[128];
};
static_assert(sizeof(FontDBDefaults) == 8 * 128, "defaults layout");

class ZU_EXPORT IZuFontDatabase : public ZuClass {
 public:
  virtual ~IZuFontDatabase();
  // Copies each non-empty name (at most 127 bytes) into its slot.
  virtual void SetDefaults(const FontDBDefaults* defaults) = 0;
  // The default name of the script's group; never null, "" when unset.
  virtual const char* GetDefault(short script) = 0;
  // With mp, loading runs under a mutex of the database's own.
  virtual void Init(IZuMultiProcessing* mp) = 0;
  virtual void Terminate() = 0;
  // An empty main path selects the built-in database, none leaves it
  // empty. Paths set after the first lookup change nothing.
  virtual void SetDBPaths(ZuPath* main, ZuPath* user) = 0;
  // The newest record of the name on the platform, or null.
  virtual ZuFontRec* GetEntry(const char* name, short platform) = 0;
  virtual ZuPath* GetUserDBPath() = 0;

  // The singleton, made on the first call (null when memory runs out).
  static IZuFontDatabase* GetZuFontDatabase();
  static void ReleaseZuFontDatabase();
};
