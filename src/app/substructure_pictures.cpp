/*
 * Cuts a classifier name to a key, searches a fixed table for its picture number and renders the
 * SVG of that number from the given folder. Each way of not getting a usable SVG ends in the same
 * fallback, which draws the key as text. The table is built on first use and stays unchanged
 * afterwards.
 */
#include "app/substructure_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QSvgRenderer>

#include <filesystem>

namespace substructure_pictures {

namespace {

// Fills up with blanks to kKeyLength, so "Br" gets eight of them; a longer key would be cut.
std::string Padded(std::string_view key) {
  std::string out(key);
  out.resize(kKeyLength, ' ');
  return out;
}

std::vector<std::pair<std::string, int>> BuildTable() {
  static const std::pair<const char*, int> rows[] = {
      {"(CH2)6-CO", 310}, {"(CH3)2>C=C", 297}, {"(CH3)3 Si", 299}, {"(CH3)3-C", 254}, {"B", 335},
      {"Br", 334}, {"C quart ch", 255}, {"C10 H21", 325}, {"C11 H23", 326}, {"C2H5-CO", 309},
      {"C2H5-O", 302}, {"C4 H9", 319}, {"C5 H11", 320}, {"C5 H11 *", 341}, {"C6 H13", 321},
      {"C6 H13 n", 340}, {"C6H4 omp", 281}, {"C6H4-Br", 284}, {"C6H4-SO2", 277}, {"C7 H15", 322},
      {"C8 H17", 323}, {"C9 H19", 324}, {"CF3", 313}, {"CF3-CO", 314}, {"CH3-CO", 306},
      {"CH3-COO", 307}, {"CH3-COOCH", 308}, {"CH3-O-CH2", 305}, {"CO-C6H3-O", 280}, {"Cl", 333},
      {"N", 329}, {"N 2", 330}, {"N(CH3)2", 300}, {"NH-CH2-CH2", 317}, {"NO", 315},
      {"P", 331}, {"S", 332}, {"S-CH2", 316}, {"Si", 336}, {"Si 1", 337},
      {"Si >=2", 338}, {"alc tert", 304}, {"am tert", 301}, {"ar cond", 287}, {"ar het", 289},
      {"ar poly", 295}, {"ar-C ch", 260}, {"ar-C r", 261}, {"ar-CH", 262}, {"ar-CH2", 268},
      {"ar-CH2CH2", 264}, {"ar-CHO", 274}, {"ar-CO", 273}, {"ar-CO,N2", 279}, {"ar-CO-CH2", 275},
      {"ar-COO", 267}, {"ar-COOCH2*", 278}, {"ar-Cl", 283}, {"ar-F", 282}, {"ar-N", 257},
      {"ar-N ch", 266}, {"ar-N r", 276}, {"ar-N,NHN", 269}, {"ar-O", 270}, {"ar-O-CH2", 271},
      {"ar-O-CH3", 272}, {"ar-S r", 285}, {"benz-O", 286}, {"biphenyl", 296}, {"et-est", 312},
      {"hydr carb", 327}, {"me-est", 311}, {"n-C4H9-O", 303}, {"naph", 288}, {"non ar", 263},
      {"ph", 265}, {"ph-C", 258}, {"ph-CH2-O", 259}, {"phen", 291}, {"phen-1-OH", 290},
      {"phen-2-OH", 292}, {"phen-Cl", 294}, {"phen1-Cl1", 293}, {"r 5+6", 318}, {"r>C=C<r", 298},
  };
  std::vector<std::pair<std::string, int>> table;
  for (const auto& [key, number] : rows) table.emplace_back(Padded(key), number);
  return table;
}

// The key, trailing blanks cut, large and centred in a frame.
void DrawFramedKey(QImage& image, std::string_view name) {
  std::string_view key = KeyOf(name);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = image.width(), h = image.height();
  // At 160 by 160 the margin is 10, the frame is 139 wide from 10 on, and the text box is 120 wide
  // from 20 on.
  const int margin = std::max(2, std::min(w, h) / 16);
  p.setPen(QPen(Qt::black, 2));
  p.drawRect(QRect(margin, margin, w - 2 * margin - 1, h - 2 * margin - 1));
  QFont font = p.font();
  font.setPixelSize(std::max(8, h / 7));
  font.setBold(true);
  p.setFont(font);
  const QRect inside(2 * margin, 2 * margin, w - 4 * margin, h - 4 * margin);
  p.drawText(inside, Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromStdString(std::string(key)));
}

}  // namespace

const std::vector<std::pair<std::string, int>>& Table() {
  // Initialised once, even with several threads calling, and the returned reference stays valid
  // for the program run.
  static const std::vector<std::pair<std::string, int>> table = BuildTable();
  return table;
}

// The view points into the caller's string and must not outlive it; a short name is not padded
// here.
std::string_view KeyOf(std::string_view name) { return name.substr(0, std::min(name.size(), kKeyLength)); }

int PictureFor(std::string_view name) {
  const std::string_view key = KeyOf(name);
  // The table keys carry their blanks, so "Br" alone gets the default picture, while "Br" followed
  // by eight blanks gets 334.
  for (const auto& [table_key, number] : Table())
    if (table_key == key) return number;
  return kDefaultPicture;
}

std::string PicturePath(const std::string& folder, int number) {
  return folder + std::to_string(number) + ".svg";
}

QImage RenderPicture(const std::string& folder, std::string_view name, QSize size, bool* from_file) {
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and neither way of drawing covers the whole background.
  image.fill(Qt::white);
  const int number = PictureFor(name);
  bool drawn = false;
  if (number != kDefaultPicture) {
    const std::string path = PicturePath(folder, number);
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      QSvgRenderer svg(QString::fromStdString(path));
      if (svg.isValid()) {
        QSizeF extent = svg.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(svg.defaultSize());
        // A 200 by 100 drawing in a 160 by 160 image becomes 147.2 by 73.6 and starts at 6.4,
        // 43.2.
        extent.scale(QSizeF(size) * 0.92, Qt::KeepAspectRatio);
        const QRectF target((size.width() - extent.width()) / 2, (size.height() - extent.height()) / 2,
                            extent.width(), extent.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, target);
        drawn = true;
      }
    }
  }
  // The SVG's painter has gone out of scope by now; an image takes only one active painter at a
  // time.
  if (!drawn) DrawFramedKey(image, name);
  if (from_file != nullptr) *from_file = drawn;
  return image;
}

}  // namespace substructure_pictures
