// The library's growable array of trivially copyable records.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "zuvari/ZuMem.h"

// Elements are moved as bytes and never constructed or destroyed. Growth
// reserves the needed count plus a fixed slack of 128 elements; growing
// operations answer 0 or kZuErrNoMemory and leave the vector as it was on
// failure. Index operations do not check their bounds: callers keep to
// 0 <= index and index + count within the vector.
template <class T>
class ZuVector {
  static_assert(std::is_trivially_copyable_v<T>,
                "ZuVector moves its elements as bytes");

 public:
  static constexpr int kSlack = 128;

  ZuVector() = default;
  ZuVector(const ZuVector& other) { *this = other; }
  ~ZuVector() { Clear(); }

  ZuVector& operator=(const ZuVector& other) {
    if (&other == this) return *this;
    if (Resize(other.fSize) == 0 && other.fSize > 0)
      std::memcpy(fStorage, other.fStorage, Bytes(other.fSize));
    return *this;
  }

  void Clear() {
    if (fStorage) ZuFree(fStorage);
    fStorage = nullptr;
    fSize = fCapacity = 0;
  }

  int EnsureSpace(int n) {
    if (fCapacity >= n) return 0;
    int64_t wanted = int64_t(n) + kSlack;
    // The hook takes a 32-bit size and the counts are ints.
    if (wanted > INT32_MAX || uint64_t(wanted) * sizeof(T) > UINT32_MAX)
      return kZuErrNoMemory;
    std::size_t bytes = std::size_t(wanted) * sizeof(T);
    void* grown = fStorage ? ZuRealloc(fStorage, bytes, Bytes(fCapacity))
                           : ZuMalloc(bytes);
    if (!grown) return kZuErrNoMemory;
    fStorage = static_cast<T*>(grown);
    fCapacity = int(wanted);
    return 0;
  }

  int Resize(int n) {
    int err = EnsureSpace(n);
    if (err == 0) fSize = n < 0 ? 0 : n;
    return err;
  }

  int Resize(int n, T fill) {
    int err = EnsureSpace(n);
    if (err) return err;
    while (fSize < n) fStorage[fSize++] = fill;
    return 0;
  }

  int Append(T value) {
    int err = EnsureSpace(fSize + 1);
    if (err) return err;
    fStorage[fSize++] = value;
    return 0;
  }

  int Append(T value, int count) {
    if (count <= 0) return 0;
    int err = EnsureRoomFor(count);
    if (err) return err;
    for (int i = 0; i < count; ++i) fStorage[fSize++] = value;
    return 0;
  }

  int Insert(T value, int index) { return Insert(value, index, 1); }

  int Insert(T value, int index, int count) {
    if (count <= 0) return 0;
    int err = EnsureRoomFor(count);
    if (err) return err;
    std::memmove(fStorage + index + count, fStorage + index,
                 Bytes(fSize - index));
    for (int i = 0; i < count; ++i) fStorage[index + i] = value;
    fSize += count;
    return 0;
  }

  int Remove(int index, int count) {
    if (count <= 0) return 0;
    std::memmove(fStorage + index, fStorage + index + count,
                 Bytes(fSize - index - count));
    fSize -= count;
    return 0;
  }

  void Reset(int start, int count, T value) {
    if (int64_t(start) + count > INT32_MAX) return;
    if (fSize < start + count && Resize(start + count) != 0) return;
    for (int i = 0; i < count; ++i) fStorage[start + i] = value;
  }

  void Reset(T value) {
    for (int i = 0; i < fSize; ++i) fStorage[i] = value;
  }

  void FillWithZeros() {
    if (fSize > 0) std::memset(static_cast<void*>(fStorage), 0, Bytes(fSize));
  }

  void SwapContent(ZuVector& other) {
    std::swap(fSize, other.fSize);
    std::swap(fCapacity, other.fCapacity);
    std::swap(fStorage, other.fStorage);
  }

  // Copies other's elements from index `from` on; elements below it keep
  // this vector's values.
  void CopyTail(const ZuVector& other, int from) {
    if (&other == this) return;
    if (Resize(other.fSize) != 0) return;
    if (from < 0) from = 0;
    if (from < other.fSize)
      std::memcpy(fStorage + from, other.fStorage + from,
                  Bytes(other.fSize - from));
  }

  int Size() const { return fSize; }
  int Alloc() const { return fCapacity; }
  T* PeekArray() { return fStorage; }
  const T* PeekArray() const { return fStorage; }
  T& operator[](int i) { return fStorage[i]; }
  const T& operator[](int i) const { return fStorage[i]; }

 private:
  static std::size_t Bytes(int n) { return std::size_t(n) * sizeof(T); }

  // Room for count more elements; a total past the int range cannot be held.
  int EnsureRoomFor(int count) {
    if (count > INT32_MAX - fSize) return kZuErrNoMemory;
    return EnsureSpace(fSize + count);
  }

  int fSize = 0;
  int fCapacity = 0;
  T* fStorage = nullptr;
};
