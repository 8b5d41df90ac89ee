/*
 * Plays an engine reached through a table of plain function pointers. Install registers an answer
 * with the client settings, and a request for it makes Fill write the static entry points into the
 * caller's buffer. Those entries carry no object, so they find the engine through gCurrent and
 * answer null, zero or false, or do nothing, when there is none. ShapeText leaves its records in
 * the context, where GetOutput and GetOutputCount then read them; the public fields script or
 * distort the answers.
 */
#include "ZuFakeOKAEngine.h"

#include <cstdio>

#include "host/ZuHostOKARecord.h"
#include "zuvari/ZuClientSettings.h"

namespace zutest {

namespace {
FakeOKAEngine* gCurrent = nullptr;

// %g drops trailing zeros, so log entries read "10" or "0.5" rather than "10.000000".
std::string Num(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", double(v));
  return buffer;
}

FakeOKAEngine::Context* ContextOfPointer(void* context) {
  return static_cast<FakeOKAEngine::Context*>(context);
}
}  // namespace

ZuOKAOutputRecord OKARecord(int32_t code, int32_t source, int32_t chars, int32_t glyphs,
                            int32_t hidden, float x, float y, float advance) {
  return zuhost::OKARecord(code, source, chars, glyphs, hidden, x, y, advance);
}

ZuOKAOutputRecord OKAMore(int32_t code, bool hidden, float x, float y, float advance) {
  // Source -1 with zero chars and glyphs marks a record that continues the cluster opened before
  // it.
  ZuOKAOutputRecord r = OKARecord(code, -1, 0, 0, 0, x, y, advance);
  r.fHidden = hidden ? 1 : 0;
  return r;
}

FakeOKAEngine::FakeOKAEngine() { gCurrent = this; }

FakeOKAEngine::~FakeOKAEngine() {
  // The newest engine is current. Destroying an older one leaves it in place, but destroying the
  // newest leaves none, as the older one is not restored.
  if (gCurrent == this) gCurrent = nullptr;
}

FakeOKAEngine* FakeOKAEngine::Current() { return gCurrent; }

void FakeOKAEngine::Reset() {
  g_OKAFuncPtrs.OKAPresent = 0;
  g_OKAFuncPtrs.OKATried = 0;
}

void FakeOKAEngine::Install(FakeClientSettings& settings) {
  // The lambda captures this, so the engine must outlive any request made through these settings.
  settings.SetAnswer(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc, [this](void* buffer, int size) {
    Note("Fetch " + std::to_string(size));
    // A buffer too small for the table is left untouched and answered with 0, though the fetch is
    // already logged.
    if (size < int(sizeof(ZuOKAFuncTable))) return 0;
    Fill(*static_cast<ZuOKAFuncTable*>(buffer));
    // Independent of the filling: a test can set 0 here and still have the table written.
    return fSettingsAnswer;
  });
}

void FakeOKAEngine::Fill(ZuOKAFuncTable& t) const {
  // A left-out word is skipped, not written, so the buffer keeps whatever it held there.
  auto in = [this](int word) { return fLeftOut.count(word) == 0; };
  t.OKAPresent = fPresentWord;
  if (in(kOKAWordReloadFonts)) t.OKAReloadFonts = &ReloadFonts;
  if (in(kOKAWordReleaseFonts)) t.OKAReleaseFonts = &ReleaseFonts;
  if (in(kOKAWordIsAvailable)) t.OKAIsAvailable = &IsAvailable;
  if (in(kOKAWordNewContext)) t.OKANewContext = &NewContext;
  if (in(kOKAWordDisposeContext)) t.OKADisposeContext = &DisposeContext;
  if (in(kOKAWordGetMarkClass)) t.OKAGetMarkClass = &GetMarkClass;
  if (in(kOKAWordGetOutput)) t.OKAGetOutput = &GetOutput;
  if (in(kOKAWordGetOutputCount)) t.OKAGetOutputCount = &GetOutputCount;
  if (in(kOKAWordShapeText)) t.OKAShapeText = &ShapeText;
  if (in(kOKAWordSetFont)) t.OKASetFont = &SetFont;
  if (in(kOKAWordIsEngineFont)) t.OKAIsEngineFont = &IsEngineFont;
  if (in(kOKAWordGetTrackingBuffer)) t.OKAGetTrackingBuffer = &GetTrackingBuffer;
  if (in(kOKAWordGetVariantBuffer)) t.OKAGetVariantBuffer = &GetVariantBuffer;
  if (in(kOKAWordGetSettings)) t.OKAGetSettings = &GetSettings;
  if (in(kOKAWordGetSpaceWidth)) t.OKAGetSpaceWidth = &GetSpaceWidth;
  if (in(kOKAWordSetExkh)) t.OKASetExkh = &SetExkh;
  if (in(kOKAWordSetExkv)) t.OKASetExkv = &SetExkv;
  if (in(kOKAWordSetInkh)) t.OKASetInkh = &SetInkh;
  if (in(kOKAWordSetInkv)) t.OKASetInkv = &SetInkv;
}

std::vector<std::string> FakeOKAEngine::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  // Matches by prefix only: "GetOutput" also returns the "GetOutputCount" entries, and an empty
  // prefix returns the whole log.
  for (const std::string& entry : fLog)
    if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
  return out;
}

FakeOKAEngine::Context* FakeOKAEngine::ContextOf(int id) {
  for (auto& c : fContexts)
    if (c->fId == id) return c.get();
  return nullptr;
}

void FakeOKAEngine::ReloadFonts() {
  if (gCurrent) gCurrent->Note("ReloadFonts");
}
void FakeOKAEngine::ReleaseFonts() {
  if (gCurrent) gCurrent->Note("ReleaseFonts");
}
bool FakeOKAEngine::IsAvailable() {
  if (!gCurrent) return false;
  gCurrent->Note("IsAvailable");
  return gCurrent->fAvailable;
}

void* FakeOKAEngine::NewContext() {
  if (!gCurrent) return nullptr;
  auto context = std::make_unique<Context>();
  // Ids start at 1, which leaves 0 free for a null context in the dispose log.
  context->fId = ++gCurrent->fMade;
  gCurrent->Note("NewContext " + std::to_string(context->fId));
  // Taken before the move empties the unique_ptr. The context stays at this address when fContexts
  // grows.
  Context* made = context.get();
  gCurrent->fContexts.push_back(std::move(context));
  return made;
}

void FakeOKAEngine::DisposeContext(void* context) {
  if (!gCurrent) return;
  // Only counts: the context stays in fContexts, so ContextOf still finds its last text and output
  // after disposal.
  ++gCurrent->fDisposed;
  gCurrent->Note("DisposeContext " +
                 std::to_string(context ? ContextOfPointer(context)->fId : 0));
}

int FakeOKAEngine::GetMarkClass(ZuFontDict*, unsigned short ch) {
  if (!gCurrent) return 0;
  auto it = gCurrent->fMarkClasses.find(ch);
  return it == gCurrent->fMarkClasses.end() ? 0 : it->second;
}

void* FakeOKAEngine::GetOutput(void* context) {
  if (!gCurrent || !context) return nullptr;
  gCurrent->Note("GetOutput");
  if (gCurrent->fNullOutput) return nullptr;
  // Points into the context's own vector, so the next ShapeText on that context can invalidate it.
  return ContextOfPointer(context)->fOutput.data();
}

int FakeOKAEngine::GetOutputCount(void* context) {
  if (!gCurrent || !context) return 0;
  gCurrent->Note("GetOutputCount");
  // With three records and fCountDelta 1 this answers 4, while the buffer still holds three.
  return int(ContextOfPointer(context)->fOutput.size()) + gCurrent->fCountDelta;
}

int FakeOKAEngine::ShapeText(void* context, const unsigned int* text, int n, float h, float v,
                             ZuOKASettings*, unsigned short* variants) {
  if (!gCurrent || !context) return 0;
  Context* c = ContextOfPointer(context);
  gCurrent->Note("ShapeText " + std::to_string(n) + " " + Num(h) + " " + Num(v) +
                 (variants ? " variants" : ""));
  c->fLastText.assign(text, text + n);
  // The shaper gets the stored copy of the text, and its records replace the previous output
  // whole.
  if (gCurrent->fShaper) {
    c->fOutput = gCurrent->fShaper(c->fLastText);
  } else {
    c->fOutput.clear();
    for (int i = 0; i < n; ++i) {
      // For the text "a b" the sources are 0, 1, 2 and the advances 10, 5, 10, with the middle
      // record flagged as a space cluster.
      if (text[i] == 0x20) {
        ZuOKAOutputRecord r = OKARecord(kZuOKAWordSpaceCode, i, 1, 1, 0, 0, 0, 5);
        r.fSpaceCluster = 1;
        c->fOutput.push_back(r);
      } else {
        c->fOutput.push_back(OKARecord(int32_t(text[i]), i));
      }
    }
  }
  // Changes only the answer, not the records: fConsumed 2 for five characters still leaves five
  // records by default.
  return gCurrent->fConsumed.value_or(n);
}

void FakeOKAEngine::SetFont(void* context, ZuFontDict* font) {
  if (!gCurrent || !context) return;
  ContextOfPointer(context)->fFont = font;
  gCurrent->Note("SetFont");
}

bool FakeOKAEngine::IsEngineFont(ZuFontDict* font) {
  if (!gCurrent) return false;
  // An empty set accepts every font, null included.
  return gCurrent->fEngineFonts.empty() || gCurrent->fEngineFonts.count(font) != 0;
}

float* FakeOKAEngine::GetTrackingBuffer(void* context, int n) {
  if (!gCurrent || !context || n < 0) return nullptr;
  gCurrent->Note("GetTrackingBuffer " + std::to_string(n));
  auto& v = ContextOfPointer(context)->fTracking;
  // Each request refills the buffer with -1, so a slot the caller does not write still shows as
  // such. It may also reallocate, which ends the use of an earlier pointer.
  v.assign(size_t(n), -1.0f);
  return v.data();
}

unsigned short* FakeOKAEngine::GetVariantBuffer(void* context, int n) {
  if (!gCurrent || !context || n < 0) return nullptr;
  gCurrent->Note("GetVariantBuffer " + std::to_string(n));
  auto& v = ContextOfPointer(context)->fVariants;
  // Refilled like the tracking buffer, with 0xFFFF as the mark of an unwritten slot.
  v.assign(size_t(n), 0xFFFF);
  return v.data();
}

ZuOKASettings FakeOKAEngine::GetSettings(void*) {
  ZuOKASettings s{};
  if (gCurrent) gCurrent->Note("GetSettings");
  return s;
}

float FakeOKAEngine::GetSpaceWidth(void*) {
  if (!gCurrent) return 0;
  gCurrent->Note("GetSpaceWidth");
  return gCurrent->fSpaceWidth;
}

void FakeOKAEngine::SetExkh(void*, float value) {
  if (gCurrent) gCurrent->Note("SetExkh " + Num(value));
}
void FakeOKAEngine::SetExkv(void*, float value) {
  if (gCurrent) gCurrent->Note("SetExkv " + Num(value));
}
void FakeOKAEngine::SetInkh(void*, float value) {
  if (gCurrent) gCurrent->Note("SetInkh " + Num(value));
}
void FakeOKAEngine::SetInkv(void*, float value) {
  if (gCurrent) gCurrent->Note("SetInkv " + Num(value));
}

}  // namespace zutest
