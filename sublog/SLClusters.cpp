// Clusters of input elements and caret movement in output order.
#include "zuvari/ZuSubstitutionLog.h"

// Decodes clusters of input elements from fClusters and uses them to place and move a caret.
// NextCluster reads the entry at tokenIndex and advances it past that entry; GetCluster scans the
// entries from the start, and both cluster-base conversions rely on its answer. VisualMove works
// apart from clusters: it maps both edges of each input element through InputToOutput and picks
// among the results.
bool SubstitutionLog::NextCluster(int& tokenIndex, int& start,
                                  unsigned char& length) const {
  int i = tokenIndex;
  int size = fClusters.Size();
  if (i < 0 || i >= size) return false;
  uint16_t w = fClusters[i];
  int s;
  if (w & 0x8000) {
    if (i + 2 >= size) return false;
    // A start beyond 0x7FFF takes two words, the first with its top bit set: 0x8001, 0x1170 gives
    // 70000.
    s = int(uint32_t(w & 0x7FFF) << 16 | fClusters[i + 1]);
    i += 2;
  } else {
    if (i + 1 >= size) return false;
    s = w;
    i += 1;
  }
  length = static_cast<unsigned char>(fClusters[i] & 0xFF);
  start = s;
  tokenIndex = i + 1;
  return true;
}

void SubstitutionLog::GetCluster(int index, int& start,
                                 unsigned char& length) const {
  // Stands when no entry covers index: a lone element is its own cluster.
  start = index;
  length = 1;
  int token = 0, s;
  unsigned char l;
  while (NextCluster(token, s, l)) {
    if (s > index) return;  // the list ascends
    if ((long long)s + l <= index) continue;
    start = s;
    length = l;
    return;
  }
}

int SubstitutionLog::FromClusterBase(int index, int hundredths) const {
  int s;
  unsigned char l;
  GetCluster(index, s, l);
  int h = hundredths < 0 ? 0 : (hundredths > 100 ? 100 : hundredths);
  if (l <= 1) return h <= 50 ? index : index + 1;
  int L = l;
  if (h <= 33) return s;
  if (h <= 66) return s + 1;
  // Rounds to the nearest of the L - 1 remaining steps; for L = 4, h = 84 gives (312 / 100 + 1) /
  // 2 = 2, hence s + 3.
  return s + 1 + (((2 * L - 2) * (3 * h - 200)) / 100 + 1) / 2;
}

void SubstitutionLog::ToClusterBase(SLPosition& place) const {
  int s;
  unsigned char l;
  GetCluster(place.fIndex, s, l);
  int h = place.fHundredths;
  if (l <= 1) {
    if (h <= 99) place.fHundredths = 0;
    return;
  }
  int L = l;
  if (place.fIndex == s) {
    place.fHundredths = int(2LL * h / 3);
    return;
  }
  SLPosition c = place;
  c.RemoveHundreds();
  if (c.fIndex == s + L && c.fHundredths == 0) {
    place.fHundredths = 100;
  } else {
    long long k = c.fIndex - s;
    long long f = c.fHundredths;
    // k is at least 1 here. For L = 4, k = 2 and f = 50 this is 11 + 5 + 66 = 82.
    place.fHundredths = int((33 * k - 33) / (L - 1) + (f * (33 / (L - 1))) / 100 + 66);
  }
  place.fIndex = s;
}

bool SubstitutionLog::VisualMove(int direction, SLPosition& place,
                                 bool& reversed) const {
  if (direction < 0 || direction > 3) return false;
  I2OMapping cur(place);
  InputToOutput(cur, 0);
  // The edge between two elements can map to two output places. If this element runs the other
  // way, the previous element's trailing edge is taken instead.
  if (bool(cur.fReversed) != reversed && place.fIndex > 0) {
    cur = I2OMapping(place.fIndex - 1, 100);
    InputToOutput(cur, 0);
  }
  bool found = false;
  I2OMapping best;
  for (int h : {0, 100}) {
    for (int i = 0; i < fInputCount; ++i) {
      I2OMapping cand(i, h);
      InputToOutput(cand, 0);
      // Among equal places the last one whose direction matches wins.
      bool tie = found && cand.fOutput == best.fOutput &&
                 bool(cand.fReversed) == reversed;
      bool accept = false;
      switch (direction) {
        case 0:
          accept = cand.fOutput < cur.fOutput &&
                   (!found || cand.fOutput > best.fOutput || tie);
          break;
        case 1:
          accept = cand.fOutput > cur.fOutput &&
                   (!found || cand.fOutput < best.fOutput || tie);
          break;
        case 2:
          accept = !found || cand.fOutput < best.fOutput || tie;
          break;
        case 3:
          accept = !found || cand.fOutput > best.fOutput || tie;
          break;
      }
      if (accept) {
        best = cand;
        found = true;
      }
    }
  }
  if (found) {
    place = best.fInput;
    reversed = best.fReversed != 0;
  }
  return found;
}
