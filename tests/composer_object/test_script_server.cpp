// The script server: engines built once per code, host substitutions, codes
// whose engines come later, and the switch between two engine versions.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ComposerFixture.h"
#include "composer/CalyraScript.h"
#include "composer/ZuScriptServer.h"

using namespace zutest;

namespace {

// Counts the substitution requests the fake host has recorded so far, which shows how often the
// server asked.
int SubstitutionRequests(FakeComposerHost& host) {
  return host.fSettings.Count(kZuSettingsClassAll,
                              kZuSettingsCodeScriptSubstitution);
}

// Answers the substitution request of one code.
void Substitute(FakeComposerHost& host, short code, bool setScript,
                short substitute) {
  // The answer runs later, when the server builds an engine, so the lambda captures its values by
  // copy. Returning 0 means the host did not answer, and the server then uses its default engine.
  host.fSettings.SetAnswer(
      kZuSettingsClassAll, kZuSettingsCodeScriptSubstitution,
      [code, setScript, substitute](void* buffer, int size) {
        if (size != int(sizeof(ScriptSubstitutionRequest))) return 0;
        auto* r = static_cast<ScriptSubstitutionRequest*>(buffer);
        if (r->fRequestedScript != code) return 0;
        r->fUseDefault = 0;
        // When setScript is false the field keeps the -1 the server put there, which selects the
        // unknown engine.
        if (setScript) r->fSubstituteScript = substitute;
        return 1;
      });
}

}  // namespace

TEST(ScriptServer, OneEnginePerCodeForTheComposersLife) {
  FakeComposerHost host;
  CalyraImpl c;
  ZuScriptServer& server = c.GetScriptServer();
  // The unsigned int overload looks up the script of a character, so 'a', 'z' and script code 0
  // all have to reach the same engine object.
  IZuScript* a = server.GetScript(static_cast<unsigned int>('a'));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(server.GetScript(static_cast<unsigned int>('z')), a);
  EXPECT_EQ(server.GetScript(short(0)), a);
  IZuScript* greek = server.GetScript(static_cast<unsigned int>(0x3B1));
  ASSERT_NE(greek, nullptr);
  EXPECT_NE(greek, a);
  EXPECT_EQ(greek->GetScriptID(), 6);
  // A language asks for the engine of its shaping script (row 20: Greek).
  EXPECT_EQ(server.GetScript(static_cast<unsigned short>(20)), greek);
  const unsigned int text[] = {'x'};
  // Sets new text on the same composer. The engines belong to the composer and not to the text, so
  // the pointer must not change.
  ASSERT_EQ(c.SetUnicodes(text, 1), 0);
  EXPECT_EQ(server.GetScript(static_cast<unsigned int>('b')), a)
      << "engines persist across lines";
  // Six lookups so far have touched only two slots, Roman and Greek.
  EXPECT_EQ(SubstitutionRequests(host), 2) << "asked once per slot";
  // Each request was preset.
  for (const auto& r : host.fSettings.Requests()) {
    if (r.fCode != kZuSettingsCodeScriptSubstitution) continue;
    // The request must reach the host with this exact size, and the recorded bytes are those from
    // before any answer was written.
    ASSERT_EQ(r.fSize, 8);
    ScriptSubstitutionRequest sent;
    std::memcpy(&sent, r.fBufferBefore.data(), sizeof sent);
    EXPECT_TRUE(sent.fRequestedScript == 0 || sent.fRequestedScript == 6);
    EXPECT_EQ(sent.fUseDefault, 1);
    EXPECT_EQ(sent.fSubstituteScript, -1);
    // The fields are joined with OR, so the result is zero only if each of them is.
    EXPECT_EQ(sent.fZero1[0] | sent.fZero1[1] | sent.fZero2, 0);
  }
}

TEST(ScriptServer, HostSubstitution) {
  {
    FakeComposerHost host;
    // The host has code 4 shaped by script 0. The engine is stored in the slot of code 4 but
    // reports ID 0, and the character U+0627, whose script is 4, finds it there.
    Substitute(host, 4, true, 0);
    CalyraImpl c;
    IZuScript* arabic = c.GetScriptServer().GetScript(short(4));
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->GetScriptID(), 0) << "the Roman engine";
    EXPECT_EQ(c.GetScriptServer().GetScript(static_cast<unsigned int>(0x627)),
              arabic);
    IZuScript* roman = c.GetScriptServer().GetScript(short(0));
    ASSERT_NE(roman, nullptr);
    EXPECT_NE(roman, arabic) << "code 0 gets a Roman engine of its own";
    EXPECT_EQ(roman->GetScriptID(), 0);
  }
  {
    FakeComposerHost host;
    Substitute(host, 4, false, 0);
    CalyraImpl c;
    IZuScript* e = c.GetScriptServer().GetScript(short(4));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetScriptID(), -1) << "no substitute given: the unknown engine";
  }
  {
    // A substitute code out of range builds the base engine.
    FakeComposerHost host;
    // 300 is beyond the highest code, 89, so the base engine with ID -2 is built instead of the
    // Greek one.
    Substitute(host, 6, true, 300);
    CalyraImpl c;
    IZuScript* e = c.GetScriptServer().GetScript(short(6));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetScriptID(), -2);
  }
  {
    // Without client settings, or without a context: the default engines.
    FakeComposerHost host(false);
    CalyraImpl c;
    EXPECT_EQ(c.GetScriptServer().GetScript(short(7))->GetScriptID(), 7);
    // Code 87 has not been asked for yet, so its engine is built after the context is gone; asking
    // for 7 again would only return the stored engine.
    c.SetFontContext(nullptr);
    EXPECT_EQ(c.GetScriptServer().GetScript(short(87))->GetScriptID(), 87);
  }
}

TEST(ScriptServer, CodesWithoutAnEngineOfTheirOwnGetTheBaseEngine) {
  FakeComposerHost host;
  CalyraImpl c;
  ZuScriptServer& server = c.GetScriptServer();
  std::set<IZuScript*> engines;
  // -2 to 89 is the whole range of codes with a slot, 92 in all.
  for (short code = -2; code <= 89; ++code) {
    IZuScript* e = server.GetScript(code);
    ASSERT_NE(e, nullptr) << code;
    engines.insert(e);
    // Codes listed here may have an engine of their own, so only a non-null answer is required of
    // them. Any other code must give the base engine. A new engine means a new code in this list.
    bool own = code == -1 || code == 0 || code == 4 || code == 5 || code == 6 ||
               code == 7 || (code >= 9 && code <= 22) || code == 26 || code == 27 ||
               code == 86 || code == 87;
    if (!own) {
      EXPECT_EQ(e->GetScriptID(), -2) << code;
    }
  }
  // The set holds pointers, so codes that share the base kind must still have separate objects.
  EXPECT_EQ(engines.size(), 92u) << "one engine per slot";
  EXPECT_EQ(SubstitutionRequests(host), 92);
  IZuScript* base = server.GetScript(short(-2));
  // Codes outside the range share the slot of -2. They build nothing and do not ask the host, so
  // the request count stays at 92.
  for (short code : {short(-3), short(90), short(-32768), short(32767)})
    EXPECT_EQ(server.GetScript(code), base) << code;
  EXPECT_EQ(SubstitutionRequests(host), 92);
}

TEST(ScriptServer, AnEngineThatCannotBeMadeLeavesTheSlotEmpty) {
  FakeComposerHost host;
  CalyraImpl c;
  // Taken after the composer is built, so that only blocks from the failed attempt could change
  // the count.
  long live = LiveBlocks();
  FailAllMallocs();
  IZuScript* e = c.GetScriptServer().GetScript(short(0));
  // Allocation is restored before the checks, which may need memory themselves.
  FailNone();
  EXPECT_EQ(e, nullptr);
  // A slot's index is its code plus 2, since codes start at -2; index 2 is code 0.
  EXPECT_EQ(c.GetScriptServer().Slot(2), nullptr);
  EXPECT_EQ(LiveBlocks(), live);
  // The failure is not remembered: the empty slot is tried again and now gets its engine.
  e = c.GetScriptServer().GetScript(short(0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetScriptID(), 0);
}

TEST(ScriptServer, MapToRealScript) {
  // Pairs of a code and the code it maps to. 8 and 31 go to 4, 25 to 2 and 84 to 7, and a further
  // group goes to 0. The rest map to themselves, and so does 90, which is out of range and is not
  // clamped.
  const short rows[][2] = {{8, 4},   {31, 4},  {25, 2},  {29, 0}, {30, 0},
                           {32, 0},  {79, 0},  {81, 0},  {82, 0}, {83, 0},
                           {85, 0},  {84, 7},  {0, 0},   {4, 4},  {86, 86},
                           {-1, -1}, {-2, -2}, {90, 90}, {9, 9}};
  for (const auto& r : rows) EXPECT_EQ(ZuScriptServer::MapToRealScript(r[0]), r[1]);
}

// --- Two engine versions --------------------------------------------------------

namespace {

// Stand-ins for the engines with two versions: an ID and a tag.
class StandInEngine : public ZuScript {
 public:
  StandInEngine(CalyraImpl* c, ZuScriptCode id, const char* tag)
      : ZuScript(c), fID(id), fTag(tag) {}
  ZuScriptCode GetScriptID() const override { return fID; }
  const char* GetOTScriptTag() const override { return fTag; }

 private:
  ZuScriptCode fID;
  // Only the pointer is kept, so the tag must outlive the engine; the string literals used here
  // do.
  const char* fTag;
};

// Number of calls to MakeStandIn. Tests reset it to show that a switch reuses engines and does not
// build new ones.
int gMade = 0;
// ID and version are template parameters because the engine tables hold plain function pointers
// that take only the composer. Second is 0 for the first version and 1 for the second, and picks
// the tag column.
template <int ID, int Second>
IZuScript* MakeStandIn(CalyraImpl* c) {
  ++gMade;
  static const char* const tags[][2] = {{"deva", "dev2"}, {"orya", "ory2"},
                                        {"mlym", "mlm2"}};
  // 9 gives row 0 and 12 row 1. Any other ID falls to row 2, so only 17 may be used besides them.
  int row = ID == 9 ? 0 : ID == 12 ? 1 : 2;
  return new StandInEngine(c, ZuScriptCode(ID), tags[row][Second]);
}

class VersionSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are global and shared with the other tests, so they are saved before the first
    // change and put back in TearDown.
    fEngines = gZuScriptEngines;
    std::memcpy(fVersions, gZuScriptVersions, sizeof fVersions);
    // Makers are indexed by code plus 2, like the slots. The version lines below follow the order
    // 9, 12, 17 instead.
    gZuScriptEngines.fMakers[9 + 2] = &MakeStandIn<9, 0>;
    gZuScriptEngines.fMakers[12 + 2] = &MakeStandIn<12, 0>;
    gZuScriptEngines.fMakers[17 + 2] = &MakeStandIn<17, 0>;
    gZuScriptVersions[0].fMakeSecond = &MakeStandIn<9, 1>;
    gZuScriptVersions[1].fMakeSecond = &MakeStandIn<12, 1>;
    gZuScriptVersions[2].fMakeSecond = &MakeStandIn<17, 1>;
    gMade = 0;
    FakeFont with;
    with.fName = "Second";
    with.fFeatures = {{ZuMakeOTTag("rkrf"), "dev2", ""},
                      {ZuMakeOTTag("haln"), "ory2", ""},
                      {ZuMakeOTTag("pref"), "mlm2", ""},
                      // The probe is asked for the second version's tag only.
                      {ZuMakeOTTag("rkrf"), "deva", ""}};
    fSecondFont = fHost.fAccess.AddFont(with);
    FakeFont without;
    without.fName = "First";
    // Two near misses: a feature that is probed for, but under a first version's tag, and a second
    // version's tag, but with a feature that belongs to another script's probe. Neither may cause
    // a switch.
    without.fFeatures = {{ZuMakeOTTag("haln"), "orya", ""},
                         {ZuMakeOTTag("pref"), "dev2", ""}};
    fFirstFont = fHost.fAccess.AddFont(without);
  }
  // Runs after the test body has ended and its composer is destroyed, so no server sees the tables
  // change back.
  void TearDown() override {
    gZuScriptEngines = fEngines;
    std::memcpy(gZuScriptVersions, fVersions, sizeof fVersions);
  }

  FakeComposerHost fHost;
  ZuFontDict* fSecondFont = nullptr;
  ZuFontDict* fFirstFont = nullptr;
  ZuScriptEngineTable fEngines;
  ZuScriptVersionLine fVersions[kZuScriptVersionLines];
};

}  // namespace

TEST_F(VersionSwitch, SwitchesAndBackWithoutAThirdEngine) {
  struct Row {
    short fCode;
    const char* fFirst;
    const char* fSecond;
  } rows[] = {{9, "deva", "dev2"}, {12, "orya", "ory2"}, {17, "mlym", "mlm2"}};
  CalyraImpl c;
  ZuScriptServer& server = c.GetScriptServer();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fCode);
    // Reset for each row, so the count of 2 at the end is that of a single code.
    gMade = 0;
    IZuScript* first = server.GetScript(r.fCode);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetOTScriptTag(), r.fFirst);
    EXPECT_EQ(server.GetFontDrivenScript(first, fFirstFont), first);
    // The font has the feature under the second tag, so the second engine is built and takes over
    // the slot. The first engine must be kept alive, because later steps expect the same pointer
    // back.
    IZuScript* second = server.GetFontDrivenScript(first, fSecondFont);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second->GetOTScriptTag(), r.fSecond);
    EXPECT_EQ(second->GetScriptID(), r.fCode);
    EXPECT_EQ(server.GetScript(r.fCode), second) << "the slot answers the choice";
    EXPECT_EQ(server.GetFontDrivenScript(second, fSecondFont), second);
    // Switching back returns the stored first engine, and the switch after it the stored second
    // one, so four changes of font make only two engines.
    EXPECT_EQ(server.GetFontDrivenScript(second, fFirstFont), first);
    EXPECT_EQ(server.GetScript(r.fCode), first);
    EXPECT_EQ(server.GetFontDrivenScript(first, fSecondFont), second);
    EXPECT_EQ(gMade, 2) << "no third engine";
  }
}

TEST_F(VersionSwitch, OtherEnginesAreNotAsked) {
  CalyraImpl c;
  ZuScriptServer& server = c.GetScriptServer();
  IZuScript* roman = server.GetScript(short(0));
  // Drops the calls made so far, so the count below covers only the two switch requests.
  fHost.fAccess.ClearCalls();
  EXPECT_EQ(server.GetFontDrivenScript(roman, fSecondFont), roman);
  EXPECT_EQ(server.GetFontDrivenScript(nullptr, fSecondFont), nullptr);
  // An engine without a second version, or a null one, is turned away before the font is asked at
  // all.
  EXPECT_EQ(fHost.fAccess.Calls("ZuHasOTFeature"), 0);
  // A switching engine that no slot of this server holds stays as it is.
  StandInEngine foreign(&c, 9, "deva");
  // This engine has ID 9, which does have two versions, but the server finds the place to switch
  // by the engine itself. With no slot holding it, it comes back unchanged and nothing is built.
  EXPECT_EQ(server.GetFontDrivenScript(&foreign, fSecondFont), &foreign);
  EXPECT_EQ(gMade, 0);
}

TEST_F(VersionSwitch, ASubstitutedEngineSwitchesInTheSlotItIsStoredIn) {
  // The host has Gurmukhi (10) shaped by the Devanagari engine.
  Substitute(fHost, 10, true, 9);
  CalyraImpl c;
  ZuScriptServer& server = c.GetScriptServer();
  IZuScript* first = server.GetScript(short(10));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetScriptID(), 9);
  // The versions are chosen by the engine's ID, 9, but the result goes into the slot where the
  // engine was found, that of code 10. Using the ID as the slot would fill code 9 and leave 10
  // with the old engine.
  IZuScript* second = server.GetFontDrivenScript(first, fSecondFont);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetOTScriptTag(), "dev2");
  EXPECT_EQ(server.GetScript(short(10)), second);
  EXPECT_EQ(server.Slot(9 + 2), nullptr) << "Devanagari's own slot stays empty";
  EXPECT_EQ(server.GetFontDrivenScript(second, fFirstFont), first);
  EXPECT_EQ(gMade, 2);
}

TEST_F(VersionSwitch, AMissingSecondVersionKeepsTheEngine) {
  // With no maker for the second version the first engine stays, even though the font has the
  // feature. TearDown puts the table back.
  gZuScriptVersions[0].fMakeSecond = nullptr;
  CalyraImpl c;
  IZuScript* first = c.GetScriptServer().GetScript(short(9));
  EXPECT_EQ(c.GetScriptServer().GetFontDrivenScript(first, fSecondFont), first);
  // A second version that cannot be made keeps the engine too.
  gZuScriptVersions[0].fMakeSecond = &MakeStandIn<9, 1>;
  FailAllMallocs();
  // The answer is stored and checked only after allocation works again. The failed attempt must
  // leave the first engine both as the answer and in the slot.
  IZuScript* answer = c.GetScriptServer().GetFontDrivenScript(first, fSecondFont);
  FailNone();
  EXPECT_EQ(answer, first);
  EXPECT_EQ(c.GetScriptServer().GetScript(short(9)), first);
}
