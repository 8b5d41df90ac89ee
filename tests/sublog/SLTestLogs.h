// Random recording calls for the substitution-log tests, and a naive model
// that applies each call to a plain array the obvious way (erase, insert,
// reverse), written from what each record means and not from the library.
#pragma once

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "zuvari/ZuSubstitutionLog.h"

namespace sltest {

enum Kind {
  kSingle,
  kMultiple,        // count 1..126
  kMultipleLong,    // count above 126: the end-index form
  kDelete,
  kReverse,
  kMove,
  kGroup,
  kMerge,
  kLigature,
  kKindCount
};

constexpr unsigned kAllKinds = (1u << kKindCount) - 1;
constexpr unsigned Kinds(std::initializer_list<Kind> ks) {
  unsigned m = 0;
  for (Kind k : ks) m |= 1u << k;
  return m;
}

// One recording call; the meaning of a, b, c follows the recording
// operation's argument order.
struct Call {
  Kind kind;
  int a = 0, b = 0, c = 0;
  std::vector<int> comps;  // ligature components
  int termDiacs = 0;
};

inline int Record(SubstitutionLog& log, const Call& call) {
  switch (call.kind) {
    case kSingle: return log.RecordSingle(call.a);
    case kMultiple:
    case kMultipleLong: return log.RecordMultiple(call.a, call.b);
    case kDelete: return log.RecordDelete(call.a, call.b);
    case kReverse: return log.RecordReverse(call.a, call.b);
    case kMove: return log.RecordMove(call.a, call.b, call.c);
    case kGroup: return log.RecordGroup(call.a, call.b, call.c);
    case kMerge: return log.RecordMergeToLiga(call.a, call.b, call.c);
    case kLigature: {
      int k = int(call.comps.size());
      int s = log.StartLigature(k, call.termDiacs);
      for (int comp : call.comps) s |= log.LigatureComponent(comp);
      return s | log.EndLigature(k, call.termDiacs);
    }
    default: return -1;
  }
}

// What a reader should decode from the record of a call.
struct Decoded {
  int op, target, count, dest, outCount, termDiacs;
  std::vector<int> comps;
  bool operator==(const Decoded&) const = default;
};

inline Decoded Expected(const Call& c) {
  switch (c.kind) {
    case kSingle: return {kSLSingle, c.a, 0, 0, 0, 0, {}};
    case kMultiple:
    case kMultipleLong: return {kSLMultiple, c.b, c.a, 0, 0, 0, {}};
    case kDelete: return {kSLDelete, c.b, c.a, 0, 0, 0, {}};
    case kReverse: return {kSLReverse, c.b, c.a, 0, 0, 0, {}};
    case kMove: return {kSLMove, c.a, c.c, c.b, 0, 0, {}};
    case kGroup: return {kSLGroup, c.b, c.a, 0, c.c, 0, {}};
    case kMerge: return {kSLMergeToLiga, c.b, c.a, c.c, 0, 0, {}};
    case kLigature:
      return {kSLLigature, 0, int(c.comps.size()), 0, 0, c.termDiacs, c.comps};
    default: return {};
  }
}

// The fields of the record an iterator has decoded; only those that the
// record kind defines.
template <class It>
Decoded Read(const It& it) {
  Decoded d{it.Operation(), 0, 0, 0, 0, 0, {}};
  switch (it.Operation()) {
    case kSLSingle: d.target = it.GetTarget(); break;
    case kSLMultiple:
    case kSLDelete:
    case kSLReverse: d.target = it.GetTarget(); d.count = it.Count(); break;
    case kSLMove:
      d.target = it.GetSource(); d.count = it.Count(); d.dest = it.GetDest(); break;
    case kSLGroup:
      d.target = it.GetTarget(); d.count = it.Count(); d.outCount = it.OutputCount(); break;
    case kSLMergeToLiga:
      d.target = it.GetSource(); d.count = it.Count(); d.dest = it.GetDest(); break;
    case kSLLigature:
      d.count = it.Count();
      d.termDiacs = it.TermDiacs();
      for (int i = 0; i < it.Count(); ++i) d.comps.push_back(it.GetNthComp(i));
      break;
    default: break;
  }
  return d;
}

// Random calls that are valid for an array of n elements (n is updated).
// About half the indices are drawn from the whole array, the others from its
// first 0x8000 elements, so that long arrays give both index forms.
class Generator {
 public:
  Generator(unsigned seed, unsigned kinds, int maxLength)
      : fRng(seed), fKinds(kinds), fMax(maxLength) {}

  int Uniform(int lo, int hi) {  // inclusive
    return std::uniform_int_distribution<int>(lo, hi)(fRng);
  }
  int Index(int n) {  // in [0, n)
    if (n > 0x8000 && Uniform(0, 1)) return Uniform(0, 0x7FFF);
    return Uniform(0, n - 1);
  }

  bool Next(int& n, Call& call) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      Kind k = Kind(Uniform(0, kKindCount - 1));
      if (!(fKinds & (1u << k))) continue;
      if (Make(k, n, call)) return true;
    }
    return false;
  }

  std::vector<Call> Calls(int& n, int count) {
    std::vector<Call> calls;
    Call c;
    while (int(calls.size()) < count && Next(n, c)) calls.push_back(c);
    return calls;
  }

 private:
  bool Make(Kind k, int& n, Call& c) {
    c = Call{k, 0, 0, 0, {}, 0};
    const int room = fMax - n;
    switch (k) {
      case kSingle:
        if (n < 1) return false;
        c.a = Index(n);
        return true;
      case kMultiple: {
        if (n < 1) return false;
        int count = Uniform(0, 9) == 0 ? Uniform(1, 126) : Uniform(1, 4);
        if (count - 1 > room) return false;
        c.a = count;
        c.b = Index(n);
        n += count - 1;
        return true;
      }
      case kMultipleLong: {
        int count = Uniform(127, 160);
        if (n < 1 || count - 1 > room) return false;
        c.a = count;
        c.b = Index(n);
        n += count - 1;
        return true;
      }
      case kDelete: {
        if (n < 8) return false;
        c.b = Index(n);
        int most = std::min({n - c.b, 255, n / 4});
        c.a = Uniform(0, Uniform(0, 4) ? std::min(most, 3) : most);
        n -= c.a;
        return true;
      }
      case kReverse:
        if (n < 1) return false;
        c.b = Index(n);
        c.a = Uniform(1, std::min(n - c.b, 300));
        return true;
      case kMove: {
        if (n < 2) return false;
        c.c = Uniform(1, std::min(n - 1, 20));
        c.a = Index(n - c.c + 1);
        c.b = Index(n - c.c + 1);
        return true;
      }
      case kGroup: {
        if (n < 1) return false;
        c.b = Index(n);
        c.a = Uniform(1, std::min(n - c.b, 6));
        c.c = Uniform(0, 19) == 0 ? Uniform(1, 255) : Uniform(1, 6);
        if (c.c - c.a > room || n - c.a + c.c < 1) return false;
        n += c.c - c.a;
        return true;
      }
      case kMerge:
        if (n < 8) return false;
        c.a = Uniform(0, 99);
        c.b = Index(n);
        do c.c = Index(n); while (c.c == c.b);
        n -= 1;
        return true;
      case kLigature: {
        int most = std::min(n, Uniform(0, 9) == 0 ? 31 : 5);
        if (n < 8 || most < 2) return false;
        int count = Uniform(2, most);
        c.comps.push_back(Index(n - count + 1));
        for (int i = 1; i < count; ++i) {
          int limit = n - (count - i);  // the largest index component i may take
          c.comps.push_back(std::min(limit, c.comps.back() + 1 + Uniform(0, 2)));
        }
        c.termDiacs = Uniform(0, std::min(7, count - 1));
        n -= count - 1;
        return true;
      }
      default:
        return false;
    }
  }

  std::mt19937 fRng;
  unsigned fKinds;
  int fMax;
};

// Words of no particular meaning, weighted towards small plain words and
// the tokens of the nine operations.
inline void AppendArbitraryWords(SubstitutionLog& log, std::mt19937& rng, int size) {
  for (int i = 0; i < size; ++i) {
    uint16_t w = uint16_t(rng());
    if (rng() % 3 == 0) w = uint16_t(w % 12);
    if (rng() % 4 == 0)
      w = uint16_t(0x8000 | (rng() % 9) << 8 | (rng() % 2 ? 0x4000 : 0) | rng() % 6);
    log.Append(w);
  }
}

// The naive model: each element carries a value (replay's rules) and the
// set of input elements it stands for.
struct Element {
  int value;
  std::vector<int> ids;
};

inline std::vector<Element> ModelStart(int n) {
  std::vector<Element> a(n);
  for (int i = 0; i < n; ++i) a[i] = {1000 + i, {i}};
  return a;
}

inline void Join(std::vector<int>& to, const std::vector<int>& from) {
  std::set<int> s(to.begin(), to.end());
  s.insert(from.begin(), from.end());
  to.assign(s.begin(), s.end());
}

inline void ModelApply(std::vector<Element>& a, const Call& c) {
  switch (c.kind) {
    case kSingle:
      break;
    case kMultiple:
    case kMultipleLong: {  // element b becomes a copies
      Element e = a[c.b];
      a.insert(a.begin() + c.b + 1, c.a - 1, e);
      break;
    }
    case kDelete:
      a.erase(a.begin() + c.b, a.begin() + c.b + c.a);
      break;
    case kReverse:
      std::reverse(a.begin() + c.b, a.begin() + c.b + c.a);
      break;
    case kMove: {  // c elements from a, put back to start at b
      std::vector<Element> block(a.begin() + c.a, a.begin() + c.a + c.c);
      a.erase(a.begin() + c.a, a.begin() + c.a + c.c);
      a.insert(a.begin() + c.b, block.begin(), block.end());
      break;
    }
    case kGroup: {  // a elements at b become c
      Element unit{a[c.b].value, {}};
      for (int i = 0; i < c.a; ++i) Join(unit.ids, a[c.b + i].ids);
      a.erase(a.begin() + c.b, a.begin() + c.b + c.a);
      a.insert(a.begin() + c.b, c.c, unit);
      break;
    }
    case kMerge:  // element b joins the ligature at c
      Join(a[c.c].ids, a[c.b].ids);
      a.erase(a.begin() + c.b);
      break;
    case kLigature:
      for (size_t i = 1; i < c.comps.size(); ++i) Join(a[c.comps[0]].ids, a[c.comps[i]].ids);
      for (size_t i = c.comps.size(); i-- > 1;) a.erase(a.begin() + c.comps[i]);
      break;
    default:
      break;
  }
}

inline bool Holds(const Element& e, int id) {
  return std::binary_search(e.ids.begin(), e.ids.end(), id);
}

}  // namespace sltest
