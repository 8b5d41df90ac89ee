// Fuzz target: the UTF-8, UTF-16LE and UTF-16BE translators in both
// directions, over 16-bit units and code points.
#include <algorithm>

#include "TranslatorChecks.h"

namespace {

// Bytes that decode without error encode back to themselves, through
// code points and through 16-bit units alike.
template <class U>
void CheckRoundTrip(int cp, const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  std::vector<U> text(size + 1);
  int count = int(text.size());
  if (GetZuToUnicodeTranslator()->Translate(0, cp, nullptr, bytes.data(), int(bytes.size()),
                                            text.data(), count) != kTranscodeOK)
    return;
  ZU_FUZZ_CHECK(count >= 0 && count <= int(text.size()));
  std::vector<char> back(4 * size + 1);
  int length = int(back.size());
  ZU_FUZZ_CHECK(GetZuFromUnicodeTranslator()->Translate(0, cp, nullptr, text.data(), count,
                                                        back.data(), length) == kTranscodeOK);
  ZU_FUZZ_CHECK(length == int(size));
  ZU_FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), back.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  zufuzz::Input in(data, size);
  static const int kCodePages[] = {kZuCodePageUTF8, kZuCodePageUTF16LE, kZuCodePageUTF16BE};
  const int cp = kCodePages[in.Below(3)];
  CheckRoundTrip<unsigned int>(cp, data, size);
  CheckRoundTrip<unsigned short>(cp, data, size);
  zufuzz::CheckTranslators(in, cp);
  return 0;
}
