// The renderer against a direct, exhaustive reading of the layout rule on
// small random documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Util/Doc.hpp"
#include "Util/Utf8.hpp"

namespace {

using namespace tarn::util;

// A document as a plain tree, which the reference can walk freely. s belongs to Text and n to
// Nest; Nest, Align and Group have one kid, and Alt has two, the broken form first and the flat
// one second.
struct Model {
  enum Kind { Text, Hard, Soft, Line, Cat, Nest, Align, Group, Alt } kind = Text;
  std::string s;
  int n = 0;
  std::vector<Model> kids;
};

Doc toDoc(const Model& m) {
  switch (m.kind) {
    case Model::Text: return text(m.s);
    case Model::Hard: return hardline();
    case Model::Soft: return softBreak();
    case Model::Line: return line();
    case Model::Cat: {
      std::vector<Doc> ds;
      for (const auto& k : m.kids) ds.push_back(toDoc(k));
      return cat(ds);
    }
    case Model::Nest: return nest(m.n, toDoc(m.kids[0]));
    case Model::Align: return align(toDoc(m.kids[0]));
    case Model::Group: return group(toDoc(m.kids[0]));
    case Model::Alt: return flatAlt(toDoc(m.kids[0]), toDoc(m.kids[1]));
  }
  return Doc();
}

// The rule read literally: a group in a broken context is flat when laying
// out its flat form and then the rest (later groups by this same rule) keeps
// the current line within the width up to the next line break.
struct Item {
  // The column at which a line broken inside this item starts.
  std::int64_t indent;
  bool flat;
  // Points into the tree given to render, which must outlive the run.
  const Model* m;
};

struct Ref {
  std::int64_t width;

  // Lays out items from column col. With firstLine, stops at the first line
  // break and returns whether the line ended within the width.
  bool run(std::vector<Item> items, std::int64_t col, bool firstLine, std::string* out) const {
    // Blanks owed since the last line break. They are written only when something follows on the
    // line, so a line that holds nothing gets none; col counts them at once.
    std::int64_t pending = 0;
    while (!items.empty()) {
      Item it = items.back();
      items.pop_back();
      const Model& m = *it.m;
      switch (m.kind) {
        case Model::Text: {
          // Plain strings split at line feeds into pieces joined by line().
          std::size_t start = 0;
          while (true) {
            const std::size_t lf = m.s.find('\n', start);
            const std::string piece = m.s.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
            if (!piece.empty()) {
              if (out) out->append(pending, ' ');
              pending = 0;
              if (out) *out += piece;
              col += codePointWidth(piece);
            }
            if (lf == std::string::npos) break;
            // In a flat context a line feed counts as one blank, so the text of g, line feed and h
            // takes three columns.
            if (it.flat) {
              if (out) out->append(pending, ' ');
              pending = 0;
              if (out) *out += ' ';
              col += 1;
            } else {
              if (firstLine) return col <= width;
              if (out) *out += '\n';
              pending = it.indent;
              col = it.indent;
            }
            start = lf + 1;
          }
          break;
        }
        case Model::Soft:
        case Model::Line:
          if (it.flat) {
            if (m.kind == Model::Line) {
              if (out) out->append(pending, ' ');
              pending = 0;
              if (out) *out += ' ';
              col += 1;
            }
            break;
          }
          // Outside a flat group both breaks act like a hard one.
          [[fallthrough]];
        case Model::Hard:
          if (firstLine) return col <= width;
          if (out) *out += '\n';
          pending = it.indent;
          col = it.indent;
          break;
        case Model::Cat:
          // Pushed in reverse, because the next item is taken from the back.
          for (auto k = m.kids.rbegin(); k != m.kids.rend(); ++k) items.push_back({it.indent, it.flat, &*k});
          break;
        case Model::Nest: items.push_back({it.indent + m.n, it.flat, &m.kids[0]}); break;
        // The current column becomes the indentation, whatever the enclosing one was.
        case Model::Align: items.push_back({col, it.flat, &m.kids[0]}); break;
        case Model::Group: {
          bool flat = it.flat;
          if (!flat && !hasHard(m.kids[0], true)) {
            // The trial runs on a copy, since run uses up its items, and includes what follows the
            // group, because that shares the line. It writes nothing, but later groups in a broken
            // context start trials of their own, so the cost can grow steeply with their number
            // and the documents have to stay small.
            std::vector<Item> trial = items;
            trial.push_back({it.indent, true, &m.kids[0]});
            flat = run(trial, col, true, nullptr);
          }
          items.push_back({it.indent, flat, &m.kids[0]});
          break;
        }
        case Model::Alt: items.push_back({it.indent, it.flat, &m.kids[it.flat ? 1 : 0]}); break;
      }
    }
    return col <= width;
  }

  // Looks only at the form of an Alt that the mode would print, so a hard break in the broken form
  // does not stop a group from being flat. Line feeds in a Text do not count, as they turn into
  // blanks there.
  static bool hasHard(const Model& m, bool flat) {
    switch (m.kind) {
      case Model::Hard: return true;
      case Model::Alt: return hasHard(m.kids[flat ? 1 : 0], flat);
      default:
        for (const auto& k : m.kids)
          if (hasHard(k, flat)) return true;
        return false;
    }
  }

  std::string render(const Model& m) const {
    std::string out;
    run({{0, false, &m}}, 0, false, &out);
    return out;
  }
};

Model gen(std::mt19937& rng, int depth) {
  static const std::vector<std::string> texts = {"a", "bb", "ccc", "dddd", "∀x", "𝒯𝒯𝒯", "e f", "", "g\nh", "\n"};
  Model m;
  // At depth 0 only the picks 0 to 3 remain, which have no kids, so the recursion ends.
  const int pick = depth <= 0 ? static_cast<int>(rng() % 4) : static_cast<int>(rng() % 9);
  switch (pick) {
    case 0:
      m.kind = Model::Text;
      m.s = texts[rng() % texts.size()];
      break;
    case 1: m.kind = rng() % 5 == 0 ? Model::Hard : Model::Soft; break;
    case 2: m.kind = Model::Line; break;
    case 3:
      m.kind = Model::Text;
      // The first six texts have no blank or line feed and are not empty.
      m.s = texts[rng() % 6];
      break;
    case 4:
    case 5: {
      m.kind = Model::Cat;
      const int n = 2 + static_cast<int>(rng() % 4);
      for (int i = 0; i < n; ++i) m.kids.push_back(gen(rng, depth - 1));
      break;
    }
    case 6:
      m.kind = Model::Group;
      m.kids.push_back(gen(rng, depth - 1));
      break;
    case 7:
      m.kind = rng() % 2 ? Model::Nest : Model::Align;
      m.n = static_cast<int>(rng() % 4);
      m.kids.push_back(gen(rng, depth - 1));
      break;
    case 8:
      m.kind = Model::Alt;
      m.kids.push_back(gen(rng, depth - 1));
      m.kids.push_back(gen(rng, depth - 1));
      break;
  }
  return m;
}

TEST(DocRuleTest, RendererFollowsTheRuleOnRandomDocuments) {
  // The fixed seed and the plain remainders of rng() give the same documents in each run, so the
  // number and width in a failure message are enough to find the case again.
  std::mt19937 rng(20261221);
  for (int i = 0; i < 6000; ++i) {
    // Runs of groups side by side, where each decision depends on later ones.
    Model m;
    m.kind = Model::Cat;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < n; ++k) {
      Model g;
      g.kind = Model::Group;
      g.kids.push_back(gen(rng, 4));
      m.kids.push_back(k % 2 ? g : gen(rng, 4));
    }
    const Doc d = toDoc(m);
    for (std::int64_t w : {4, 8, 13, 80}) {
      const std::string expected = Ref{w}.render(m);
      ASSERT_EQ(render(d, w), expected) << "document " << i << ", width " << w;
    }
  }
}

}  // namespace
