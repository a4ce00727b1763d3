// The substructure pictures: every key of the table gives its picture, keys compare exactly over ten
// characters, a picture file renders and a missing one gives the framed key.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/substructure_pictures.h"
#include "support/temp_dir_test.h"

namespace {

namespace sp = substructure_pictures;

// The table as the classification data's documentation lists it, keys without their trailing blanks.
constexpr const char* kListed =
    R"("(CH2)6-CO" 310, "(CH3)2>C=C" 297, "(CH3)3 Si" 299, "(CH3)3-C" 254, "B" 335, "Br" 334, "C quart ch" 255,
"C10 H21" 325, "C11 H23" 326, "C2H5-CO" 309, "C2H5-O" 302, "C4 H9" 319, "C5 H11" 320, "C5 H11 *" 341, "C6 H13" 321,
"C6 H13 n" 340, "C6H4 omp" 281, "C6H4-Br" 284, "C6H4-SO2" 277, "C7 H15" 322, "C8 H17" 323, "C9 H19" 324, "CF3" 313,
"CF3-CO" 314, "CH3-CO" 306, "CH3-COO" 307, "CH3-COOCH" 308, "CH3-O-CH2" 305, "CO-C6H3-O" 280, "Cl" 333, "N" 329,
"N 2" 330, "N(CH3)2" 300, "NH-CH2-CH2" 317, "NO" 315, "P" 331, "S" 332, "S-CH2" 316, "Si" 336, "Si 1" 337,
"Si >=2" 338, "alc tert" 304, "am tert" 301, "ar cond" 287, "ar het" 289, "ar poly" 295, "ar-C ch" 260,
"ar-C r" 261, "ar-CH" 262, "ar-CH2" 268, "ar-CH2CH2" 264, "ar-CHO" 274, "ar-CO" 273, "ar-CO,N2" 279,
"ar-CO-CH2" 275, "ar-COO" 267, "ar-COOCH2*" 278, "ar-Cl" 283, "ar-F" 282, "ar-N" 257, "ar-N ch" 266, "ar-N r" 276,
"ar-N,NHN" 269, "ar-O" 270, "ar-O-CH2" 271, "ar-O-CH3" 272, "ar-S r" 285, "benz-O" 286, "biphenyl" 296,
"et-est" 312, "hydr carb" 327, "me-est" 311, "n-C4H9-O" 303, "naph" 288, "non ar" 263, "ph" 265, "ph-C" 258,
"ph-CH2-O" 259, "phen" 291, "phen-1-OH" 290, "phen-2-OH" 292, "phen-Cl" 294, "phen1-Cl1" 293, "r 5+6" 318,
"r>C=C<r" 298)";

// Brings a key to exactly ten characters: "ph" gets eight trailing blanks, and a longer key would
// be cut.
std::string Pad(std::string key) {
  key.resize(10, ' ');
  return key;
}

TEST(SubstructurePictures, EveryKeyOfTheTableGivesItsPicture) {
  const std::string listed = kListed;
  // The first group takes everything up to the closing quote, so a comma inside a key such as
  // "ar-CO,N2" stays in it; the second takes the number. Commas and line breaks between the rows
  // match nothing and are passed over.
  const std::regex row("\"([^\"]*)\" (\\d+)");
  std::vector<std::pair<std::string, int>> expected;
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), row); it != std::sregex_iterator(); ++it)
    expected.emplace_back(Pad((*it)[1]), std::stoi((*it)[2]));
  // Checks the reading of the list itself before it serves as the reference: a row that the
  // pattern missed ends the test here.
  ASSERT_EQ(expected.size(), 85u);
  // Compares the order as well as the content, so the table has to keep the order of the list
  // above and hold its keys padded.
  EXPECT_EQ(sp::Table(), expected);
  for (const auto& [key, number] : expected) {
    EXPECT_EQ(sp::PictureFor(key), number) << key;
    // Whatever follows the first ten characters does not count.
    EXPECT_EQ(sp::PictureFor(key + "xyz"), number) << key;
  }
}

TEST(SubstructurePictures, KeysCompareExactlyOverTenCharacters) {
  // "C5 H11" with four blanks is a full key and gives 320, while the bare six characters match no
  // key and give 186, as do the empty name and a key in other letter case. "ph" with eight blanks
  // before "benzene" is cut after the tenth character and gives 265.
  struct Case {
    const char* name;
    int picture;
  } cases[] = {
      {"C5 H11 *  ", 341}, {"C5 H11    ", 320}, {"C5 H11", 186}, {"C5 H11 *", 186}, {"ph        ", 265},
      {"ph", 186},         {"PH        ", 186}, {"Ph        ", 186}, {"", 186},      {"ph        benzene", 265},
  };
  for (const Case& c : cases) EXPECT_EQ(sp::PictureFor(c.name), c.picture) << '"' << c.name << '"';
}

// Counts the pixels with a gray value below 128. QRect's right() and bottom() are the last column
// and row inside it, hence the <= in both loops. The area must lie within the image, since pixel()
// needs valid coordinates.
int Ink(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
  return n;
}

class SubstructurePictureFiles : public testing_support::TempDirTest {};

TEST_F(SubstructurePictureFiles, AMissingPictureShowsTheKeyInAFrame) {
  // The folder is not created in this test, so neither name can find a file, whether it is a key
  // of the table or not.
  const std::string folder = (dir() / "pic").string() + "/";
  for (const char* name : {"C5 H11 *  ", "unknown class"}) {
    SCOPED_TRACE(name);
    // Starts with the opposite of the expected answer, so false can only have been written by the
    // call.
    bool from_file = true;
    const QImage image = sp::RenderPicture(folder, name, QSize(160, 160), &from_file);
    EXPECT_FALSE(from_file);
    ASSERT_EQ(image.size(), QSize(160, 160));
    // The frame: dark along each side at the margin, nothing outside it.
    const int m = 160 / 16;
    // With m = 10 this strip covers columns 8 to 11 and rows 40 to 119. A line one pixel wide
    // would give at most 80 dark pixels, so more than 100 asks for a thicker one.
    EXPECT_GT(Ink(image, QRect(m - 2, 40, 4, 80)), 100);
    EXPECT_GT(Ink(image, QRect(160 - m - 2, 40, 4, 80)), 100);
    EXPECT_GT(Ink(image, QRect(40, m - 2, 80, 4)), 100);
    EXPECT_GT(Ink(image, QRect(40, 160 - m - 2, 80, 4)), 100);
    EXPECT_EQ(Ink(image, QRect(0, 0, 160, m - 2)), 0);
    // The key inside it.
    EXPECT_GT(Ink(image, QRect(2 * m + 2, 2 * m + 2, 160 - 4 * m - 4, 160 - 4 * m - 4)), 50);
  }
}

TEST_F(SubstructurePictureFiles, AnExistingPictureRenders) {
  const std::filesystem::path folder = dir() / "pic";
  // An ofstream creates a file but no folder, so the folder has to exist first.
  std::filesystem::create_directories(folder);
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before RenderPicture reads it.
  std::ofstream(folder / "341.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                       R"(<rect x="25" y="25" width="50" height="50" fill="#ff0000"/></svg>)";
  std::ofstream(folder / "320.svg") << "this is no picture";
  bool from_file = false;
  const QImage image = sp::RenderPicture(folder.string() + "/", "C5 H11 *  ", QSize(160, 160), &from_file);
  EXPECT_TRUE(from_file);
  // The square spans 25 to 75 of 100 units, which is 40 to 120 of 160 pixels: (80, 80) lies in the
  // red and (5, 5) on the white ground.
  EXPECT_EQ(QColor(image.pixel(80, 80)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 255, 255));
  // An unreadable picture file falls back to the framed key.
  sp::RenderPicture(folder.string() + "/", "C5 H11    ", QSize(160, 160), &from_file);
  // The flag was still true from the first call, so the second one must have reset it.
  EXPECT_FALSE(from_file);
}

}  // namespace
