#include "zuvari/ZuClientSettings.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>

#include "zuvari/Zuvari.h"

namespace {
// Word 1 of the table: 0 before the fetch, 1 once it is done. While one
// thread fetches, the word holds kFetching and the others wait, so that the
// host is asked once even when two threads ask at once.
constexpr intptr_t kFetching = 2;
constexpr intptr_t kPresetWord = 256;

std::atomic_ref<intptr_t> PresentWord() {
  return std::atomic_ref<intptr_t>(g_OKAFuncPtrs.OKAPresent);
}
std::atomic_ref<intptr_t> TriedWord() {
  return std::atomic_ref<intptr_t>(g_OKAFuncPtrs.OKATried);
}

bool Fetch(IZuFontContext* context) {
  ZuOKAFuncTable table;
  std::memset(&table, 0, sizeof table);
  table.OKAPresetWord = kPresetWord;
  IZuClientSettings* settings = context->Settings();
  int answer = settings ? settings->GetClientData(kZuSettingsClassOKA,
                                                  kZuSettingsCodeOKAFunc,
                                                  &table, int(sizeof table))
                        : 0;
  if (answer == 0) std::memset(&table, 0, sizeof table);
  // Publish everything but the two state words, then the present word, then
  // the tried word that releases the waiting threads.
  constexpr std::size_t kEntries = offsetof(ZuOKAFuncTable, OKAReloadFonts);
  std::memcpy(reinterpret_cast<char*>(&g_OKAFuncPtrs) + kEntries,
              reinterpret_cast<const char*>(&table) + kEntries,
              sizeof table - kEntries);
  PresentWord().store(table.OKAPresent, std::memory_order_release);
  TriedWord().store(1, std::memory_order_release);
  return answer != 0;
}
}  // namespace

bool IsOKAPresent(IZuFontContext* context) {
  if (!context) return false;
  if (PresentWord().load(std::memory_order_acquire) != 0) return true;
  intptr_t expected = 0;
  if (TriedWord().compare_exchange_strong(expected, kFetching,
                                          std::memory_order_acq_rel))
    return Fetch(context);
  while (TriedWord().load(std::memory_order_acquire) == kFetching)
    std::this_thread::yield();
  return PresentWord().load(std::memory_order_acquire) != 0;
}
