// Writing a planned picture into a gl2ps page (VectorPicture.h): faces,
// lines and points as gl2ps primitives in painting order, translucent
// faces painted opaque in the colours they show where the format has no
// opacity.
#include "gui/export/VectorPicture.h"

#include <gl2ps.h>

#include <algorithm>
#include <utility>

#include "OutlineShifts.h"
#include "PagePolygons.h"
#include "PagePrimitives.h"

namespace {

using namespace page;

// Pieces of a translucent face over what lies behind it of less than half
// a pixel's area are left out: they lie along the edges of the face or of
// what is behind it, where the face's colour over its own background takes
// their place. Each costs a colour and a triangle in the file, and
// rendered back, such slivers show less of the screen's picture than
// leaving them out (one garnet cell in the polyhedral model: 4.15 MB and
// 4.69 % of the pixels off with pieces down to a tenth of a pixel, 3.6 MB
// and 4.6 % with half a pixel).
const double kSmallestPiece = 0.5;

// Writes one planned picture. Without opacity (`blendBehind`) everything is
// kept back as items until the end, so that what translucent faces painted
// later cover wholly can be left out.
class PictureWriter {
 public:
  PictureWriter(const CapturedPicture &picture, const PicturePlan &plan, bool flat, bool blendBehind,
                float outlineInset, bool insetAlongAxes, bool pdfLines)
      : picture_(picture),
        plan_(plan),
        prims_(picture.primitives),
        layers_(std::max(1, picture.layers)),
        flat_(flat),
        blendBehind_(blendBehind),
        shown_(blendBehind ? prims_.size() : 0),
        itemsOf_(blendBehind ? prims_.size() : 0) {
    lines_.forPdf = pdfLines;
    if (outlineInset > 0.0f) {
      std::vector<Poly> faces;
      faceOf_.assign(prims_.size(), -1);
      for (int i : plan_.order)
        if (prims_[static_cast<size_t>(i)].kind == PicturePrimitive::POLYGON) {
          faceOf_[static_cast<size_t>(i)] = static_cast<int>(faces.size());
          faces.push_back(PolygonOf(i));
        }
      shifts_ = OutlineShifts(faces, outlineInset, insetAlongAxes);
    }
  }

  long Write() {
    for (int i : plan_.order) {
      const PicturePrimitive &q = prims_[static_cast<size_t>(i)];
      if (q.kind == PicturePrimitive::LINE)
        for (Poly &part : LineParts(i)) Add(i, std::move(part), flat_, q.width, blendBehind_);
      else if (!blendBehind_ || !q.Translucent(picture_.vertices))
        Add(i, PolygonOf(i), flat_, q.width, blendBehind_);
      else
        AddTranslucentFace(i);
    }
    HideCoveredItems();
    for (Item &item : items_)
      if (!item.hidden)
        written_ += Emit(std::move(item.p), item.flat, item.width, item.shortColours, lines_);
    return written_;
  }

 private:
  // Later layers nearer than every earlier one.
  float DepthOf(const PicturePrimitive &q, float z) const {
    return (z + static_cast<float>(layers_ - 1 - q.layer)) / static_cast<float>(layers_);
  }
  Poly PolygonOf(int i) const {
    const PicturePrimitive &q = prims_[static_cast<size_t>(i)];
    Poly p;
    for (int k = 0; k < q.count; k++) {
      const PictureVertex &v = picture_.vertices[static_cast<size_t>(q.first + k)];
      p.push_back(ToGl2ps(v, DepthOf(q, v.z)));
      if (q.kind != PicturePrimitive::POLYGON || shifts_.empty()) continue;
      const Shifts::Move *shift = shifts_.Find(faceOf_[static_cast<size_t>(i)], PlaceKey(p.back()));
      if (!shift) continue;
      p.back().xyz[0] = Tenth(p.back().xyz[0] + shift->first);
      p.back().xyz[1] = Tenth(p.back().xyz[1] + shift->second);
    }
    return p;
  }
  // Line i as the parts of it the plan found seen.
  std::vector<Poly> LineParts(int i) const {
    const Poly whole = PolygonOf(i);
    const auto &parts = plan_.lineParts;
    if (parts.size() <= static_cast<size_t>(i) || parts[static_cast<size_t>(i)].empty() ||
        whole.size() != 2)
      return {whole};
    std::vector<Poly> out;
    auto at = [&](float t) {
      GL2PSvertex v;
      for (int c = 0; c < 3; c++) v.xyz[c] = whole[0].xyz[c] + t * (whole[1].xyz[c] - whole[0].xyz[c]);
      for (int c = 0; c < 4; c++) v.rgba[c] = whole[0].rgba[c] + t * (whole[1].rgba[c] - whole[0].rgba[c]);
      v.xyz[0] = Tenth(v.xyz[0]);
      v.xyz[1] = Tenth(v.xyz[1]);
      return v;
    };
    for (const auto &part : parts[static_cast<size_t>(i)])
      if (part.second > part.first) out.push_back({at(part.first), at(part.second)});
    return out;
  }
  // Writes `p` (with opacity), or keeps it back as an item of `owner`.
  void Add(int owner, Poly p, bool flatItem, float width, bool shortColours) {
    if (!blendBehind_) {
      written_ += Emit(std::move(p), flatItem, width, shortColours, lines_);
      return;
    }
    itemsOf_[static_cast<size_t>(owner)].push_back(items_.size());
    items_.push_back({std::move(p), flatItem, width, shortColours, false});
    coverOf_.emplace_back();
  }

  // Translucent face i as opaque pieces: its colour over the background,
  // then over each thing it lies on.
  void AddTranslucentFace(int i) {
    const Poly p = PolygonOf(i);
    for (int j : plan_.behind[static_cast<size_t>(i)])
      for (size_t k : itemsOf_[static_cast<size_t>(j)]) coverOf_[k].push_back(i);
    std::vector<Poly> &pieces = shown_[static_cast<size_t>(i)];
    std::vector<float> widths;  // of the lines among the pieces
    Poly base = p;
    for (auto &v : base) {
      const float a = v.rgba[3];
      for (int m = 0; m < 3; m++) v.rgba[m] = a * v.rgba[m] + (1 - a) * picture_.background[m];
      v.rgba[3] = 1.0f;
    }
    pieces.push_back(base);
    for (int j : plan_.behind[static_cast<size_t>(i)]) {
      const PicturePrimitive &b = prims_[static_cast<size_t>(j)];
      if (b.kind == PicturePrimitive::LINE) {
        for (Poly &line : LineParts(j)) {
          if (!LineSeenThrough(line, p)) continue;
          pieces.push_back(line);
          widths.resize(pieces.size(), 1.0f);
          widths.back() = b.width;
        }
      } else if (b.kind == PicturePrimitive::POLYGON) {
        AddPiecesOver(j, p, pieces);
      }
    }
    // The face over the background keeps its shading; the pieces over what
    // lies behind it, small as a rule, are written in one colour each.
    for (size_t k = 0; k < pieces.size(); k++)
      Add(i, pieces[k], flat_ || k > 0, k < widths.size() ? widths[k] : 1.0f, true);
  }

  // A line seen through face `p`: the part of it inside the face, to be
  // drawn again over it, blended; false when none.
  static bool LineSeenThrough(Poly &line, const Poly &p) {
    if (!ClipSegment(line[0], line[1], p)) return false;
    for (auto &v : line) {
      float over[4];
      ColourAt(p, v.xyz[0], v.xyz[1], over);
      const float a = over[3];
      for (int m = 0; m < 3; m++) v.rgba[m] = a * over[m] + (1 - a) * v.rgba[m];
      v.rgba[3] = 1.0f;
    }
    return true;
  }

  // Face `p` over what polygon j shows (its own pieces when it is a
  // translucent face itself), blended with each.
  void AddPiecesOver(int j, const Poly &p, std::vector<Poly> &pieces) const {
    const std::vector<Poly> own = {PolygonOf(j)};
    const std::vector<Poly> &parts =
        shown_.size() > static_cast<size_t>(j) && !shown_[static_cast<size_t>(j)].empty()
            ? shown_[static_cast<size_t>(j)]
            : own;
    for (const Poly &under : parts) {
      if (under.size() < 3) continue;
      Poly piece = ClipConvex(p, under);
      if (piece.empty() || Area(piece) < kSmallestPiece) continue;
      BlendOver(piece, under);
      pieces.push_back(piece);
    }
  }

  // Every face is painted opaque, so that whatever lies wholly inside the
  // translucent faces painted after it does not show: it is left out (most
  // of the pieces of the far faces of a translucent polyhedron, the atom
  // inside it).
  void HideCoveredItems() {
    for (size_t k = 0; k < items_.size(); k++) {
      if (coverOf_[k].empty() || items_[k].p.size() < 3) continue;
      std::vector<Poly> cover;
      for (int f : coverOf_[k]) cover.push_back(PolygonOf(f));
      items_[k].hidden = Covered(items_[k].p, cover);
    }
  }

  struct Item {
    Poly p;
    bool flat;
    float width;
    bool shortColours;
    bool hidden;
  };
  const CapturedPicture &picture_;
  const PicturePlan &plan_;
  const std::vector<PicturePrimitive> &prims_;
  const int layers_;
  const bool flat_, blendBehind_;
  // What each translucent face shows, as opaque pieces.
  std::vector<std::vector<Poly>> shown_;
  std::vector<Item> items_;
  std::vector<std::vector<size_t>> itemsOf_;
  // The translucent faces painted after each item that lie on it directly.
  std::vector<std::vector<int>> coverOf_;
  long written_ = 0;
  Shifts shifts_;  // of the vertices on outlines
  std::vector<int> faceOf_;  // each primitive's place among the faces shifts_ knows, or -1
  LineWriting lines_;
};

}  // namespace

long WritePicture(const CapturedPicture &picture, const PicturePlan &plan, bool flat,
                  bool blendBehind, const PictureTextWriter &text, float outlineInset,
                  bool insetAlongAxes, bool pdfLines) {
  const long written =
      PictureWriter(picture, plan, flat, blendBehind, outlineInset, insetAlongAxes, pdfLines)
          .Write();
  for (size_t t = 0; t < picture.texts.size(); t++)
    if (plan.textShown[t] && text) text(picture.texts[t]);
  return written;
}
