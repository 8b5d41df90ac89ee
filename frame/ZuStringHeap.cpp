/*
 * Keeps copies of C strings packed end to end in fixed-size chunks, linked newest first. Get
 * copies a string into the newest chunk or starts another; when fUnique is set it first searches
 * the chunks and returns an equal string already stored. Returned pointers hold until Reset or the
 * destructor deletes the chunks.
 */
#include "zuvari/ZuStringHeap.h"

#include <cstring>

const char* ZuStringHeapChunk::Add(const char* s) {
  std::size_t len = std::strlen(s);
  if (std::size_t(kChunkSize - fUsed) < len + 1) return nullptr;
  char* copy = fData + fUsed;
  std::memcpy(copy, s, len + 1);
  fUsed += int(len + 1);
  return copy;
}

const char* ZuStringHeapChunk::Search(const char* s) const {
  int offset = 0;
  while (offset < fUsed) {
    const char* stored = fData + offset;
    if (std::strcmp(stored, s) == 0) return stored;
    // Steps over the text and its terminator, just as Add packed them: "ab" and "c" lie at offsets
    // 0 and 3, and the walk ends at 5.
    offset += int(std::strlen(stored)) + 1;
  }
  return nullptr;
}

ZuStringHeap::~ZuStringHeap() { Reset(); }

void ZuStringHeap::Reset() {
  while (fHead) {
    ZuStringHeapChunk* next = fHead->GetNext();
    delete fHead;
    fHead = next;
  }
}

const char* ZuStringHeap::Search(const char* s) const {
  if (!s) return nullptr;
  for (const ZuStringHeapChunk* c = fHead; c; c = c->GetNext())
    if (const char* found = c->Search(s)) return found;
  return nullptr;
}

const char* ZuStringHeap::Get(const char* s) {
  if (!s) return nullptr;
  if (fUnique)
    if (const char* found = Search(s)) return found;
  // Only the newest chunk is tried: space left in older ones is not reused.
  if (fHead)
    if (const char* added = fHead->Add(s)) return added;
  // A string that cannot fit even an empty chunk does not get one.
  if (std::strlen(s) >= std::size_t(ZuStringHeapChunk::kChunkSize)) return nullptr;
  auto* chunk = new ZuStringHeapChunk(fHead);
  if (!chunk) return nullptr;
  fHead = chunk;
  return chunk->Add(s);
}
