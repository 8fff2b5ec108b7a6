// Searches for small bitslice circuits of the eight DES S-boxes and prints them as a C++ header.
//
//   des_sbox_search gates [seconds per box] > src/crypto/des_sbox_gates.h
//   des_sbox_search luts [seconds per box] > src/crypto/des_sbox_luts.h
//
// "gates" circuits use AND, OR, XOR, AND-NOT and NOT of two inputs; "luts" circuits use any
// function of three inputs (one AVX-512 ternary-logic instruction each).
//
// The method is the one of the published gate-count work on bitslice DES: a function of the six
// input bits is looked for among the gates built so far, then as one new gate over them, and
// otherwise split on a selector: the two halves are built recursively, each caring only about the
// inputs on its side of the selector (the rest is "don't care"), and joined by one or two gates.
// The four outputs of a box share their gates. Random orders of outputs and of selectors are
// tried until the time is up, and the smallest circuit wins. Every circuit printed has been
// checked against the box's table on all 64 inputs.
#include "crypto/des_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Table = std::uint64_t;  // bit x is the function's value for the input x = b1 b2 b3 b4 b5 b6

enum class Op : std::uint8_t { input, and_, or_, xor_, andn, not_, lut };

struct Gate {
  Table table;
  Op op;
  int a = -1, b = -1, c = -1;
  std::uint8_t lut = 0;  // for Op::lut: bit (a << 2 | b << 1 | c) is the value
};

using Circuit = std::vector<Gate>;
constexpr int input_count = 6;

Table input_table(int k) {  // k = 0 for b1 (the most significant input bit) ... 5 for b6
  Table t = 0;
  for (int x = 0; x < 64; ++x) {
    if ((x >> (5 - k)) & 1) t |= Table{1} << x;
  }
  return t;
}

Table output_table(int box, int j) {  // j = 0 for the most significant output bit
  Table t = 0;
  for (int x = 0; x < 64; ++x) {
    const int row = ((x >> 4) & 2) | (x & 1);
    const int column = (x >> 1) & 15;
    if ((quillet::crypto::des_tables::s_boxes[box][row][column] >> (3 - j)) & 1) t |= Table{1} << x;
  }
  return t;
}

Table lut_value(std::uint8_t lut, Table a, Table b, Table c) {
  Table result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((lut >> i) & 1)) continue;
    result |= ((i & 4) ? a : ~a) & ((i & 2) ? b : ~b) & ((i & 1) ? c : ~c);
  }
  return result;
}

Table evaluate(const Circuit& c, const Gate& g) {
  const auto t = [&](int i) { return c[static_cast<std::size_t>(i)].table; };
  switch (g.op) {
    case Op::and_: return t(g.a) & t(g.b);
    case Op::or_: return t(g.a) | t(g.b);
    case Op::xor_: return t(g.a) ^ t(g.b);
    case Op::andn: return ~t(g.a) & t(g.b);
    case Op::not_: return ~t(g.a);
    case Op::lut: return lut_value(g.lut, t(g.a), t(g.b), t(g.c));
    case Op::input: break;
  }
  return g.table;
}

int add(Circuit& c, Gate g) {
  g.table = evaluate(c, g);
  c.push_back(g);
  return static_cast<int>(c.size()) - 1;
}

bool matches(Table got, Table target, Table mask) { return ((got ^ target) & mask) == 0; }

// The LUT over (a, b, c) that gives target on mask, if one does: every one of the eight classes of
// inputs that (a, b, c) tell apart must hold a single target value.
bool fit_lut(Table a, Table b, Table c, Table target, Table mask, std::uint8_t& lut) {
  lut = 0;
  for (int i = 0; i < 8; ++i) {
    const Table cls = mask & ((i & 4) ? a : ~a) & ((i & 2) ? b : ~b) & ((i & 1) ? c : ~c);
    const Table ones = target & cls;
    if (ones != 0 && ones != cls) return false;
    if (ones != 0) lut = static_cast<std::uint8_t>(lut | (1 << i));
  }
  return true;
}

struct Settings {
  bool luts = false;
  int max_depth = 5;
  int wide_depth = 1;  // up to this depth every way of splitting is tried; below it a few at random
  int narrow_breadth = 3;
};

class Searcher {
public:
  Searcher(Settings settings, unsigned seed) : s_(settings), random_(seed) {}

  // Builds a gate equal to target on mask, sharing the gates already in c and adding at most
  // limit - c.size() gates. Returns its index, or -1 (c unchanged) when none was found.
  int build(Circuit& c, Table target, Table mask, int depth, std::size_t limit) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (matches(c[i].table, target, mask)) return static_cast<int>(i);
    }
    if (c.size() >= limit) return -1;
    if (const int g = one_gate(c, target, mask); g >= 0) return g;
    if (depth >= s_.max_depth || c.size() + 2 > limit) return -1;

    std::vector<std::function<int(Circuit&, std::size_t)>> ways;
    split_ways(c, target, mask, depth, ways);
    std::shuffle(ways.begin(), ways.end(), random_);
    if (depth > s_.wide_depth && ways.size() > static_cast<std::size_t>(s_.narrow_breadth)) {
      ways.resize(static_cast<std::size_t>(s_.narrow_breadth));
    }
    Circuit best;
    int best_gate = -1;
    for (const auto& way : ways) {
      Circuit candidate = c;
      const std::size_t bound = best_gate >= 0 ? best.size() - 1 : limit;
      const int g = way(candidate, bound);
      if (g >= 0 && candidate.size() <= bound) {
        best = std::move(candidate);
        best_gate = g;
      }
    }
    if (best_gate >= 0) c = std::move(best);
    return best_gate;
  }

private:
  int one_gate(Circuit& c, Table target, Table mask) {
    const int n = static_cast<int>(c.size());
    const auto t = [&](int i) { return c[static_cast<std::size_t>(i)].table; };
    if (s_.luts) {
      std::uint8_t lut = 0;
      for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
          if (fit_lut(t(i), t(j), t(j), target, mask, lut)) return add(c, {0, Op::lut, i, j, j, lut});
        }
      }
      for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
          for (int k = j + 1; k < n; ++k) {
            if (fit_lut(t(i), t(j), t(k), target, mask, lut)) return add(c, {0, Op::lut, i, j, k, lut});
          }
        }
      }
      return -1;
    }
    for (int i = 0; i < n; ++i) {
      if (matches(~t(i), target, mask)) return add(c, {0, Op::not_, i});
    }
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const Table a = t(i), b = t(j);
        if (matches(a & b, target, mask)) return add(c, {0, Op::and_, i, j});
        if (matches(a | b, target, mask)) return add(c, {0, Op::or_, i, j});
        if (matches(a ^ b, target, mask)) return add(c, {0, Op::xor_, i, j});
        if (matches(~a & b, target, mask)) return add(c, {0, Op::andn, i, j});
        if (matches(a & ~b, target, mask)) return add(c, {0, Op::andn, j, i});
      }
    }
    return -1;
  }

  // The ways of splitting target on a selector, each a function that builds into a circuit within
  // a size bound and returns the output gate or -1.
  void split_ways(const Circuit& c, Table target, Table mask, int depth,
                  std::vector<std::function<int(Circuit&, std::size_t)>>& ways) {
    const int next = depth + 1;
    const int selectors = s_.luts ? static_cast<int>(c.size()) : input_count;
    for (int s = 0; s < selectors; ++s) {
      const Table sel = c[static_cast<std::size_t>(s)].table;
      if ((mask & sel) == 0 || (mask & ~sel) == 0) continue;  // it splits nothing here
      if (s_.luts) {
        // r = s ? f1 : f0, or s ? f0 ^ f1 : f0.
        for (const bool xor_form : {false, true}) {
          ways.push_back([=, this](Circuit& cc, std::size_t bound) {
            const int f0 = build(cc, target, mask & ~sel, next, bound - 1);
            if (f0 < 0) return -1;
            const Table t1 = xor_form ? target ^ cc[static_cast<std::size_t>(f0)].table : target;
            const int f1 = build(cc, t1, mask & sel, next, bound - 1);
            if (f1 < 0) return -1;
            return add(cc, {0, Op::lut, s, f0, f1, static_cast<std::uint8_t>(xor_form ? 0x6C : 0xAC)});
          });
        }
        continue;
      }
      for (const bool on_ones : {true, false}) {
        const Table side = on_ones ? sel : ~sel;  // where the second part acts
        // Gate "s and f" or "not s and f" for the side the second part acts on.
        const auto gated = [s, on_ones](Circuit& cc, int f) {
          return on_ones ? add(cc, {0, Op::and_, s, f}) : add(cc, {0, Op::andn, s, f});
        };
        // r = f0 ^ (side & f1)
        ways.push_back([=, this](Circuit& cc, std::size_t bound) {
          const int f0 = build(cc, target, mask & ~side, next, bound - 2);
          if (f0 < 0) return -1;
          const int f1 = build(cc, target ^ cc[static_cast<std::size_t>(f0)].table, mask & side, next, bound - 2);
          if (f1 < 0) return -1;
          return add(cc, {0, Op::xor_, f0, gated(cc, f1)});
        });
        // r = f0 | (side & f1), f0 being 0 wherever target is 0 on the side
        ways.push_back([=, this](Circuit& cc, std::size_t bound) {
          const int f0 = build(cc, target, (mask & ~side) | (mask & side & ~target), next, bound - 2);
          if (f0 < 0) return -1;
          const int f1 = build(cc, target, mask & side & ~cc[static_cast<std::size_t>(f0)].table, next, bound - 2);
          if (f1 < 0) return -1;
          return add(cc, {0, Op::or_, f0, gated(cc, f1)});
        });
        // r = f0 & ~(side & f1), f0 being 1 wherever target is 1 on the side
        ways.push_back([=, this](Circuit& cc, std::size_t bound) {
          const int f0 = build(cc, target, (mask & ~side) | (mask & side & target), next, bound - 2);
          if (f0 < 0) return -1;
          const int f1 = build(cc, ~target, mask & side & cc[static_cast<std::size_t>(f0)].table, next, bound - 2);
          if (f1 < 0) return -1;
          return add(cc, {0, Op::andn, gated(cc, f1), f0});
        });
      }
    }
  }

  Settings s_;
  std::mt19937 random_;
};

// Keeps only the gates the outputs need, inputs first, in their order.
Circuit prune(const Circuit& c, std::vector<int>& outputs) {
  std::vector<bool> used(c.size(), false);
  for (int i = 0; i < input_count; ++i) used[static_cast<std::size_t>(i)] = true;
  for (const int o : outputs) used[static_cast<std::size_t>(o)] = true;
  for (std::size_t i = c.size(); i-- > input_count;) {
    if (!used[i]) continue;
    for (const int operand : {c[i].a, c[i].b, c[i].c}) {
      if (operand >= 0) used[static_cast<std::size_t>(operand)] = true;
    }
  }
  std::vector<int> index(c.size(), -1);
  Circuit kept;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (!used[i]) continue;
    Gate g = c[i];
    for (int* operand : {&g.a, &g.b, &g.c}) {
      if (*operand >= 0) *operand = index[static_cast<std::size_t>(*operand)];
    }
    index[i] = static_cast<int>(kept.size());
    kept.push_back(g);
  }
  for (int& o : outputs) o = index[static_cast<std::size_t>(o)];
  return kept;
}

struct Found {
  Circuit circuit;
  std::vector<int> outputs;  // gate of each output bit, most significant first
};

// The same LUT with its inputs taken in another order: new input k is old input from[k].
std::uint8_t reorder_lut(std::uint8_t lut, const int from[3]) {
  std::uint8_t result = 0;
  for (int i = 0; i < 8; ++i) {
    const int bits[3] = {(i >> 2) & 1, (i >> 1) & 1, i & 1};
    int old_bits[3] = {};
    for (int k = 0; k < 3; ++k) old_bits[from[k]] = bits[k];
    const int old_index = old_bits[0] << 2 | old_bits[1] << 1 | old_bits[2];
    if ((lut >> old_index) & 1) result = static_cast<std::uint8_t>(result | (1 << i));
  }
  return result;
}

// The ternary-logic instruction overwrites its first input, so a value used for the last time is
// best put there: no copy of it needs to be kept.
void put_dying_input_first(Found& f) {
  std::vector<std::size_t> last_use(f.circuit.size(), 0);
  for (std::size_t i = 0; i < f.circuit.size(); ++i) {
    for (const int operand : {f.circuit[i].a, f.circuit[i].b, f.circuit[i].c}) {
      if (operand >= 0) last_use[static_cast<std::size_t>(operand)] = i;
    }
  }
  for (const int o : f.outputs) last_use[static_cast<std::size_t>(o)] = f.circuit.size();  // XORed in at the end
  for (std::size_t i = input_count; i < f.circuit.size(); ++i) {
    Gate& g = f.circuit[i];
    if (g.op != Op::lut || last_use[static_cast<std::size_t>(g.a)] == i) continue;
    const int operands[3] = {g.a, g.b, g.c};
    for (int k = 1; k < 3; ++k) {
      if (last_use[static_cast<std::size_t>(operands[k])] != i) continue;
      const int from[3] = {k, k == 1 ? 0 : 1, k == 2 ? 0 : 2};
      g.lut = reorder_lut(g.lut, from);
      g.a = operands[from[0]], g.b = operands[from[1]], g.c = operands[from[2]];
      break;
    }
  }
}

Found search_box(int box, const Settings& settings, double seconds, unsigned seed) {
  Circuit inputs;
  for (int k = 0; k < input_count; ++k) inputs.push_back({input_table(k), Op::input});
  Found best;
  std::mt19937 random(seed);
  const std::clock_t start = std::clock();
  std::vector<int> order{0, 1, 2, 3};
  for (int trial = 0; trial == 0 || static_cast<double>(std::clock() - start) < seconds * CLOCKS_PER_SEC; ++trial) {
    std::shuffle(order.begin(), order.end(), random);
    Searcher searcher(settings, static_cast<unsigned>(random()));
    Circuit c = inputs;
    std::vector<int> outputs(4, -1);
    const std::size_t limit = best.circuit.empty() ? 1000 : best.circuit.size() - 1;
    bool complete = true;
    for (const int j : order) {
      outputs[static_cast<std::size_t>(j)] = searcher.build(c, output_table(box, j), ~Table{0}, 0, limit);
      if (outputs[static_cast<std::size_t>(j)] < 0) {
        complete = false;
        break;
      }
    }
    if (!complete) continue;
    c = prune(c, outputs);
    if (best.circuit.empty() || c.size() < best.circuit.size()) best = {std::move(c), outputs};
  }
  return best;
}

bool verified(const Found& f, int box) {
  Circuit c;
  for (const auto& g : f.circuit) {
    if (g.op == Op::input) {
      c.push_back(g);
    } else {
      add(c, g);
    }
  }
  for (int j = 0; j < 4; ++j) {
    if (f.outputs.empty() || c[static_cast<std::size_t>(f.outputs[static_cast<std::size_t>(j)])].table != output_table(box, j)) {
      return false;
    }
  }
  return true;
}

std::string name(int i) {
  return i < input_count ? "x" + std::to_string(i + 1) : "g" + std::to_string(i - input_count + 1);
}

void print_box(const Found& f, int box) {
  std::printf("\n  template <class V>\n");
  std::printf("  [[gnu::always_inline]] static inline void s%d(V x1, V x2, V x3, V x4, V x5, V x6, V& y1, V& y2, V& y3, V& y4) {\n",
              box + 1);
  for (std::size_t i = input_count; i < f.circuit.size(); ++i) {
    const Gate& g = f.circuit[i];
    const std::string out = name(static_cast<int>(i));
    const std::string a = g.a >= 0 ? name(g.a) : "", b = g.b >= 0 ? name(g.b) : "";
    switch (g.op) {
      case Op::and_: std::printf("    const V %s = %s & %s;\n", out.c_str(), a.c_str(), b.c_str()); break;
      case Op::or_: std::printf("    const V %s = %s | %s;\n", out.c_str(), a.c_str(), b.c_str()); break;
      case Op::xor_: std::printf("    const V %s = %s ^ %s;\n", out.c_str(), a.c_str(), b.c_str()); break;
      case Op::andn: std::printf("    const V %s = V::andn(%s, %s);\n", out.c_str(), a.c_str(), b.c_str()); break;
      case Op::not_: std::printf("    const V %s = ~%s;\n", out.c_str(), a.c_str()); break;
      case Op::lut:
        std::printf("    const V %s = V::template lut<0x%02X>(%s, %s, %s);\n", out.c_str(), g.lut, a.c_str(), b.c_str(),
                    name(g.c).c_str());
        break;
      case Op::input: break;
    }
  }
  for (int j = 0; j < 4; ++j) std::printf("    y%d ^= %s;\n", j + 1, name(f.outputs[static_cast<std::size_t>(j)]).c_str());
  std::printf("  }\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind != "gates" && kind != "luts") {
    std::fprintf(stderr, "usage: des_sbox_search gates|luts [seconds per box]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  Settings settings;
  settings.luts = kind == "luts";
  if (settings.luts) {
    settings.max_depth = 4;
    settings.wide_depth = 0;
    settings.narrow_breadth = 6;
  }

  std::vector<Found> boxes;
  std::size_t total = 0;
  for (int box = 0; box < 8; ++box) {
    boxes.push_back(search_box(box, settings, seconds, 0x5EED0000u + static_cast<unsigned>(box)));
    put_dying_input_first(boxes.back());
    if (!verified(boxes.back(), box)) {
      std::fprintf(stderr, "S%d: no circuit found\n", box + 1);
      return 1;
    }
    const std::size_t gates = boxes.back().circuit.size() - input_count;
    total += gates;
    std::fprintf(stderr, "S%d: %zu %s\n", box + 1, gates, kind.c_str());
  }

  const bool luts = settings.luts;
  std::printf("// The eight DES S-boxes as bitslice circuits of %s: %zu in all, %.1f a box.\n",
              luts ? "three-input logic functions (one ternary-logic instruction each)"
                   : "AND, OR, XOR, AND-NOT (V::andn(a, b) is ~a & b) and NOT",
              total, static_cast<double>(total) / 8);
  std::printf("// Each takes the six input bits x1..x6 of its box (x1 and x6 pick the row) and XORs its four\n");
  std::printf("// output bits y1..y4 (y1 the most significant) into the words given.\n");
  std::printf("//\n// Generated by src/crypto/tools/des_sbox_search.cpp (%s, %g s a box); do not edit.\n", kind.c_str(),
              seconds);
  std::printf("#pragma once\n\nnamespace quillet::crypto {\n\nstruct %s {", luts ? "DesSboxLuts" : "DesSboxGates");
  for (int box = 0; box < 8; ++box) print_box(boxes[static_cast<std::size_t>(box)], box);
  std::printf("};\n\n}  // namespace quillet::crypto\n");
  return 0;
}
