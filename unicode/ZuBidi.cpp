// Bidi entry points: the resolver dispatcher and visual reordering.

#include "unicode/ZuBidiInternal.h"

void ZuDSResolveDirections(unsigned int flags, short const* classes,
                           unsigned char* levels, short* resolved, int n,
                           unsigned short const* languages,
                           ZuDSAlgorithm algorithm) {
  switch (algorithm) {
    case ZuDSLv2:
    case ZuDSLv2Alt:
      ZuDSResolveDirectionsLv2(flags, classes, levels, resolved, n, languages);
      break;
    case ZuDSUC24:
    case ZuDSUC24Current:
      UC24ResolveDirections(flags, classes, levels, resolved, n);
      break;
    case ZuDSPk2:
      ZuDSResolveDirectionsPk2(flags, classes, levels, resolved, n);
      break;
    case ZuDSLv1:
      ZuDSResolveDirectionsLv1(flags, classes, levels, resolved, n, languages);
      break;
    default:
      break;  // unknown algorithm: nothing is written
  }
}

void Flip(int* map, int start, int count) {
  for (int a = start, b = start + count - 1; a < b; ++a, --b) {
    const int t = map[a];
    map[a] = map[b];
    map[b] = t;
  }
}

void ZuDSReorder(unsigned char* levels, int* map, int n) {
  if (n <= 0 || !levels || !map) return;
  for (int i = 0; i < n; ++i) map[i] = i;
  if (n <= 1) return;
  // start[d]: where the open sequence at level d or higher began. Every
  // such sequence is reversed once for each level from 1 up to its own,
  // innermost first.
  int start[256];
  start[0] = 0;
  int d = 0;
  for (int i = 0; i < n; ++i) {
    const int level = levels[i];
    while (level > d) start[++d] = i;
    while (level < d) {
      Flip(map, start[d], i - start[d]);
      --d;
    }
  }
  while (d > 0) {
    Flip(map, start[d], n - start[d]);
    --d;
  }
}
