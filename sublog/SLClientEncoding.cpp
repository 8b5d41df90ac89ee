// The client-encoding run map and the twins of the queries in code units.
#include <cstring>

#include "sublog/SLRecordCheck.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// One stretch of characters that all take the same number of code units. The count is wide so that
// count times units cannot overflow.
struct Run {
  long long count;
  int units;
};

Run Entry(int32_t e) {
  // The low four bits hold the units, the rest the count: 83 is 5 characters of 3 units.
  Run r{e >> 4, e & 15};
  if (r.units < 1) r.units = 1;  // never appended; read as one unit
  if (r.count < 0) r.count = 0;
  return r;
}

int ToInt(long long v) {
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}

}  // namespace

// The limits make the packed entry fit: (2^27 - 1) * 16 + 15 is exactly INT_MAX.
int SubstitutionLog::AppendUTFMappingRange(int count, int units) {
  if (units < 1 || units > 15 || count < 0 || count > (1 << 27) - 1)
    return kSLErrBadArgument;
  return fRunMap.Append(count * 16 + units);
}

// Walks the runs, taking off their units and adding up their characters. With 2 characters of 1
// unit and 3 of 3 units, unit 8 leaves 6 in the second run and gives 2 + 6 / 3 = 4. Unit 7, inside
// a character, rounds down to 3. Past the map a unit counts as one character.
int SubstitutionLog::ClientEncodingToUTF32(int unitIndex) const {
  long long u = unitIndex, base = 0;
  for (int i = 0; i < fRunMap.Size(); ++i) {
    Run r = Entry(fRunMap[i]);
    long long span = r.count * r.units;
    if (u <= span) return ToInt(base + u / r.units);
    u -= span;
    base += r.count;
  }
  return ToInt(base + u);
}

// The inverse walk: in the same map character 4 leaves 2 in the second run and gives 2 + 2 * 3 =
// 8.
int SubstitutionLog::UTF32ToClientEncoding(int charIndex) const {
  long long c = charIndex, base = 0;
  for (int i = 0; i < fRunMap.Size(); ++i) {
    Run r = Entry(fRunMap[i]);
    if (c <= r.count) return ToInt(base + c * r.units);
    c -= r.count;
    base += r.count * r.units;
  }
  return ToInt(base + c);
}

void SubstitutionLog::InputToOutputClientEncoding(I2OMapping& m) const {
  int unit = m.fInput.fIndex;
  m.fInput.fIndex = ClientEncodingToUTF32(unit);
  InputToOutput(m, 0);
  // The caller gets its own unit index back; only the rest of the mapping is changed.
  m.fInput.fIndex = unit;
}

int SubstitutionLog::OutputToInputClientEncoding(int outIndex,
                                                 int& hundredths) const {
  return UTF32ToClientEncoding(OutputToInput(outIndex, hundredths, 0));
}

// Converts before the mapping, because the list is rewritten in place and then holds output
// positions, which are not code units.
void SubstitutionLog::InputToOutputRangesClientEncoding(SLRangeList& list) const {
  for (int i = 0; i < list.Size(); ++i) {
    list[i].fStart.fIndex = ClientEncodingToUTF32(list[i].fStart.fIndex);
    list[i].fEnd.fIndex = ClientEncodingToUTF32(list[i].fEnd.fIndex);
  }
  InputToOutputRanges(list, 0);
}

// Here the conversion comes last, since only the results are input positions.
void SubstitutionLog::OutputToInputRangesClientEncoding(SLRangeList& list) const {
  OutputToInputRanges(list, 0);
  for (int i = 0; i < list.Size(); ++i) {
    list[i].fStart.fIndex = UTF32ToClientEncoding(list[i].fStart.fIndex);
    list[i].fEnd.fIndex = UTF32ToClientEncoding(list[i].fEnd.fIndex);
  }
}

bool SubstitutionLog::GetGroupClientEncoding(int index, SLRange& range) const {
  if (!GetGroup(ClientEncodingToUTF32(index), range)) return false;
  range.fStart.fIndex = UTF32ToClientEncoding(range.fStart.fIndex);
  range.fEnd.fIndex = UTF32ToClientEncoding(range.fEnd.fIndex);
  return true;
}

void SubstitutionLog::GetClusterClientEncoding(int index, int& start,
                                               unsigned char& length) const {
  int s;
  unsigned char l;
  GetCluster(ClientEncodingToUTF32(index), s, l);
  start = UTF32ToClientEncoding(s);
  // The length is the distance between the converted ends, as characters may differ in units:
  // characters 2 and 3 of 3 units each give 6.
  long long units = (long long)UTF32ToClientEncoding(int((long long)s + l)) - start;
  // The 8-bit interface says at most 255.
  length = static_cast<unsigned char>(units > 255 ? 255 : (units < 0 ? 0 : units));
}

int SubstitutionLog::FromClusterBaseClientEncoding(int index,
                                                   int hundredths) const {
  return UTF32ToClientEncoding(
      FromClusterBase(ClientEncodingToUTF32(index), hundredths));
}

void SubstitutionLog::ToClusterBaseClientEncoding(SLPosition& place) const {
  place.fIndex = ClientEncodingToUTF32(place.fIndex);
  ToClusterBase(place);
  place.fIndex = UTF32ToClientEncoding(place.fIndex);
}

bool SubstitutionLog::VisualMoveClientEncoding(int direction, SLPosition& place,
                                               bool& reversed) const {
  place.fIndex = ClientEncodingToUTF32(place.fIndex);
  bool found = VisualMove(direction, place, reversed);
  // Written back even when no move was found, so place is in code units either way.
  place.fIndex = UTF32ToClientEncoding(place.fIndex);
  return found;
}

// Takes off the extra units of every run: 11 units over 2 characters of 1 and 3 of 3 are 11 - 6 =
// 5 characters. A count smaller than the map's extra units becomes 0.
int SubstitutionLog::MaxExtentClientEncoding(int unitCount) const {
  long long chars = unitCount;
  for (int i = 0; i < fRunMap.Size(); ++i) {
    Run r = Entry(fRunMap[i]);
    chars -= (long long)(r.units - 1) * r.count;
  }
  return MaxExtent(chars < 0 ? 0 : ToInt(chars), 0);
}

// Squeezes the array in place to one element per character, then replays the log on that. Returns
// -1 for bad arguments, a map longer than the data, or records that fail the check.
int SubstitutionLog::ReplayClientEncoding(SLLigatureProc ligature,
                                          SLSplitProc split, void* data,
                                          int count, int capacity,
                                          int elementSize) const {
  if (elementSize <= 0 || count < 0 || (!data && count > 0)) return -1;
  long long units = 0, chars = 0;
  for (int i = 0; i < fRunMap.Size(); ++i) {
    Run r = Entry(fRunMap[i]);
    units += r.count * r.units;
    chars += r.count;
  }
  if (units > count) return -1;
  // Past the map every character is one unit.
  long long compacted = chars + (count - units);
  // Checked before the first element moves, so a refusal here leaves data as it was.
  if (!zusublog::CheckRecords(*this, int(compacted), 0, nullptr)) return -1;

  char* a = static_cast<char*>(data);
  const std::size_t size = std::size_t(elementSize);
  long long read = 0, write = 0;
  for (int i = 0; i < fRunMap.Size(); ++i) {
    Run r = Entry(fRunMap[i]);
    if (r.units == 1) {
      // Source and target may overlap, which memmove allows; nothing needs moving until a run of
      // several units has put read ahead of write.
      if (read != write && r.count > 0)
        std::memmove(a + write * size, a + read * size, std::size_t(r.count) * size);
      read += r.count;
      write += r.count;
      continue;
    }
    for (long long k = 0; k < r.count; ++k) {
      // A character keeps the element of its first unit.
      if (read != write) std::memcpy(a + write * size, a + read * size, size);
      ++write;
      read += r.units;
    }
  }
  // Elements past the map follow as one block: with 12 elements and the 11 units above, element 11
  // moves to 5 and compacted is 6.
  if (read != write && count > read)
    std::memmove(a + write * size, a + read * size, std::size_t(count - read) * size);
  return Replay(ligature, split, data, int(compacted), capacity, elementSize, 0);
}
