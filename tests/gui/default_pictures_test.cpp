// The substructure pictures an installation ships (data/pic of the checkout): every class of the default
// data whose name is a picture key has its picture, and every picture loads and draws something.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Picture numbers named by the class table of the data builder.
std::set<std::string> TablePictures() {
  std::ifstream in(std::string(KARVEN_SOURCE_ROOT) + "/tools/default-data/classes.tsv");
  std::set<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, sub, picture;
    std::getline(ls, name, '\t');
    std::getline(ls, sub, '\t');
    std::getline(ls, picture, '\t');
    if (picture != "-") out.insert(picture);
  }
  return out;
}

TEST(DefaultPictures, EveryPictureLoadsAndDraws) {
  const fs::path folder = fs::path(KARVEN_SOURCE_ROOT) / "data" / "pic";
  const std::set<std::string> expected = TablePictures();
  ASSERT_FALSE(expected.empty());
  std::set<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    SCOPED_TRACE(e.path().string());
    ASSERT_EQ(e.path().extension(), ".svg");
    found.insert(e.path().stem().string());
    QSvgRenderer r(QString::fromStdString(e.path().string()));
    ASSERT_TRUE(r.isValid());
    EXPECT_GT(r.defaultSize().width(), 0);
    QImage image(r.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    r.render(&p);
    p.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 20);
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
