// Fuzz target: the substitution log. Any word stream goes through Verify;
// only streams it accepts (arbitrary words, or records made by the
// recording calls) go on to the iterators, the mapping queries, replay,
// clusters, the client-encoding run map, extract and catenate, whose
// answers must stay inside the arrays they describe.
#include <vector>

#include "FuzzInput.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

using zufuzz::Input;

// Recording calls with arguments from the input; the log refuses what its
// format cannot hold.
void Record(SubstitutionLog& log, Input& in) {
  // The loop also ends when the input runs dry, so a short input does not pad the log with calls
  // made from used-up data.
  for (int calls = in.Below(24); calls > 0 && !in.Empty(); --calls) {
    const int a = in.U8(), b = in.U8(), c = in.U8();
    switch (in.Below(8)) {
      case 0: log.RecordSingle(a); break;
      // Counts are mostly small, but a multiple of 4 goes through whole: a = 7 gives 2, while a =
      // 200 stays 200 and tries the format's limit.
      case 1: log.RecordMultiple(a % 4 ? a % 5 : a, b); break;
      case 2: log.RecordDelete(a % 4, b); break;
      case 3: log.RecordReverse(1 + a % 8, b); break;
      case 4: log.RecordMove(a, b, 1 + c % 4); break;
      case 5: log.RecordGroup(1 + a % 4, b, 1 + c % 4); break;
      case 6: log.RecordMergeToLiga(a % 100, b, c); break;
      case 7: {
        // Marks stay below the component count, so at least one component is not a mark: a = 5 and
        // b = 7 give 3 components and 1 mark.
        const int count = 2 + a % 4, marks = b % count;
        log.StartLigature(count, marks);
        int at = c % 8;
        // Each component lies 1 to 3 places after the one before, so positions strictly rise and
        // may leave gaps. With c = 10, at starts at 2 and the first component falls on 3, 4 or 5.
        for (int k = 0; k < count; ++k) log.LigatureComponent(at += 1 + in.Below(3));
        log.EndLigature(count, marks);
        break;
      }
    }
  }
}

// Reads the records from the front and again from the end of the stream. Equal totals show that
// both iterators agree on where records begin and end.
void Walk(const SubstitutionLog& log) {
  SubstitutionLogIterator forward(&log, 0);
  int records = 0;
  while (forward.GetRecord()) {
    ZU_FUZZ_CHECK(!forward.IsCorrupted());
    ++records;
  }
  SubstitutionLogBackwardIterator backward(&log, 0, log.GetSubsSize());
  int back = 0;
  while (backward.GetRecord()) ++back;
  ZU_FUZZ_CHECK(back == records);
}

void Map(const SubstitutionLog& log, int inCount, int outCount) {
  // The end position inCount is queried too, and answers may equal outCount, because a position
  // can lie just after the last glyph.
  for (int i = 0; i <= inCount; ++i) {
    for (int h : {0, 50, 100}) {
      I2OMapping m(i, h);
      log.InputToOutput(m, 0);
      ZU_FUZZ_CHECK(m.fOutput.fIndex >= 0 && m.fOutput.fIndex <= outCount);
    }
    SLRange group;
    log.GetGroup(i, group);
  }
  for (int o = 0; o < outCount; ++o) {
    int h = 50;
    int i = log.OutputToInput(o, h, 0);
    ZU_FUZZ_CHECK(i >= 0 && i <= inCount);
  }
  SLRangeList in;
  in.Append(SLRange(SLPosition(0, 0), SLPosition(inCount, 0)));
  // This range lies within the first, so the list holds overlapping entries: with inCount 5 it
  // runs from (1, 50) to (4, 0) inside (0, 0) to (5, 0).
  if (inCount > 1) in.Append(SLRange(SLPosition(1, 50), SLPosition(inCount - 1, 0)));
  log.InputToOutputRanges(in, 0);
  SLRangeList out;
  out.Append(SLRange(SLPosition(0, 0), SLPosition(outCount, 0)));
  log.OutputToInputRanges(out, 0);
}

void Replay(const SubstitutionLog& log, int inCount, int outCount) {
  // The extent must exceed both counts, so extent - 1 elements can hold the line before and after
  // replay. Replay is given exactly that limit, which makes an extent that is too small for the
  // steps in between show up.
  const int extent = log.MaxExtent(inCount, 0);
  ZU_FUZZ_CHECK(extent > outCount && extent > inCount);
  std::vector<int> values(size_t(extent - 1 > 0 ? extent - 1 : 1));
  values.shrink_to_fit();
  for (int i = 0; i < inCount; ++i) values[size_t(i)] = i;
  ZU_FUZZ_CHECK(ReplayLog(log, values.data(), inCount, extent - 1, 0) == outCount);

  std::vector<SLValueWidth> widths(values.size());
  widths.shrink_to_fit();
  for (int i = 0; i < inCount; ++i) widths[size_t(i)] = {i, 1.0f};
  // The same replay through the generic entry, which is told the element size and moves records by
  // callbacks; it must reach the same count as the integer version.
  ZU_FUZZ_CHECK(log.Replay(VisualMoveLigatureProc, VisualMoveSplitProc, widths.data(),
                           inCount, extent - 1, int(sizeof(SLValueWidth)), 0) == outCount);

  SLRunList runs;
  if (inCount > 0) runs.Append(SLRun(inCount, 1));
  // Replay over runs may fail, and the length is compared only when it reports success.
  if (log.Replay(runs, 0) == 0) ZU_FUZZ_CHECK(runs.GetLength() == outCount);
}

// Starts rise by 1 to 4 and lengths are 1 to 4, so clusters can leave gaps or overlap, as with
// length 4 at 0 followed by a start at 1. Refused clusters are simply skipped.
void Clusters(SubstitutionLog& log, Input& in, int inCount) {
  for (int start = in.Below(4); start < inCount && !in.Empty(); start += 1 + in.Below(4))
    log.AppendCluster(start, uint8_t(1 + in.Below(4)));
  int token = 0, start = 0;
  unsigned char length = 0;
  while (log.NextCluster(token, start, length)) ZU_FUZZ_CHECK(token <= log.GetClustersSize());
  for (int i = 0; i <= inCount; ++i) {
    log.GetCluster(i, start, length);
    log.FromClusterBase(i, in.Below(101));
    SLPosition p(i, 0);
    log.ToClusterBase(p);
    // The position is rebuilt for each direction, so every move starts from the same place.
    for (int direction = 0; direction < 4; ++direction) {
      SLPosition q(i, 50);
      bool reversed = in.Bit();
      log.VisualMove(direction, q, reversed);
    }
  }
}

void ClientEncoding(SubstitutionLog& log, Input& in, int inCount) {
  int units = 0, chars = 0;
  while (chars < inCount && !in.Empty()) {
    const int count = 1 + in.Below(inCount - chars), width = 1 + in.Below(4);
    // A refused run ends the loop before the totals change, so units and chars count accepted runs
    // only.
    if (log.AppendUTFMappingRange(count, width) != 0) break;
    chars += count;
    units += count * width;
  }
  // Characters outside the runs count as one unit each. With inCount 10 and one run of 4
  // characters, 3 units wide, the total is 12 + 6 = 18.
  units += inCount - chars;
  // Stepping by unit also tries offsets in the middle of a wide character, as well as the end of
  // the text.
  for (int u = 0; u <= units; ++u) {
    int c = log.ClientEncodingToUTF32(u);
    log.UTF32ToClientEncoding(c);
    I2OMapping m(u, 0);
    log.InputToOutputClientEncoding(m);
    int h = 0;
    log.OutputToInputClientEncoding(u, h);
    SLRange group;
    log.GetGroupClientEncoding(u, group);
    int start = 0;
    unsigned char length = 0;
    log.GetClusterClientEncoding(u, start, length);
  }
  const int extent = log.MaxExtentClientEncoding(units);
  std::vector<int> values(size_t(extent > units ? extent : units + 1));
  values.shrink_to_fit();
  log.ReplayClientEncoding(nullptr, nullptr, values.data(), units, int(values.size()),
                           int(sizeof(int)));
  SubstitutionLog piece;
  // The length is drawn from what remains after from, so the request never passes the end, though
  // it may be empty.
  const int from = in.Below(units + 1);
  if (log.ExtractClientEncoding(piece, from, in.Below(units - from + 1)) == 0)
    ZU_FUZZ_CHECK(piece.Verify(piece.GetInputCount(), -1) == kSLVerifyOK);
}

void WholeLogs(const SubstitutionLog& log, Input& in, int inCount, int outCount) {
  SubstitutionLog piece;
  const int start = in.Below(inCount + 1);
  const int length = in.Below(inCount - start + 1);
  if (log.Extract(piece, start, length) == 0)
    ZU_FUZZ_CHECK(piece.Verify(length, -1) == kSLVerifyOK);
  SubstitutionLog both;
  // Appending the log to its own copy doubles both counts: 5 in and 7 out must verify as 10 and
  // 14.
  ZU_FUZZ_CHECK(both.Copy(log) == 0);
  if (both.Catenate(log) == 0) {
    ZU_FUZZ_CHECK(both.Verify(2 * inCount, 2 * outCount) == kSLVerifyOK);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  Input in(data, size);
  const int mode = in.U8();
  const int inCount = in.Below(64);
  SubstitutionLog log;
  log.SetInputCount(inCount);
  if (mode & 1) {
    log.SetOutputCount(inCount);
    Record(log, in);
  } else {
    log.SetOutputCount(in.Below(128));
    size_t n = 0;
    // Asks for 2 to 512 bytes but goes by n, the number obtained; an odd last byte is dropped.
    // Words are little-endian, so bytes 34 12 give 0x1234.
    const uint8_t* words = in.Take(2 * (size_t(in.U8()) + 1), &n);
    if (log.ResizeSubs(int(n / 2)) != 0) return 0;
    for (size_t i = 0; i < n / 2; ++i) log.GetSubs()[i] = uint16_t(words[2 * i] | words[2 * i + 1] << 8);
    // Runs on words nobody has checked yet, and its answer is not used: the call itself is under
    // test, and Verify decides what goes on.
    SubstitutionLog::VerifyStream(log.GetSubs(), log.GetSubsSize(), inCount, log.GetOutputCount());
  }
  if (log.Verify(inCount, -1) != kSLVerifyOK) return 0;
  const int outCount = log.GetOutputCount();
  // The first four steps take the log as const. Clusters and ClientEncoding come last because they
  // add clusters and mapping runs to it, which the earlier steps would otherwise see.
  Walk(log);
  Map(log, inCount, outCount);
  Replay(log, inCount, outCount);
  WholeLogs(log, in, inCount, outCount);
  Clusters(log, in, inCount);
  ClientEncoding(log, in, inCount);
  return 0;
}
