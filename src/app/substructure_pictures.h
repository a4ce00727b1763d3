// The pictures of the substructures behind the classifiers: a table from the first ten characters of a
// classifier name to a picture number, and the picture itself, an SVG file "<number>.svg" of the
// installation's picture folder. Without a table entry or without its file, the default picture shows the
// name's key in a frame.
#pragma once

#include <QImage>
#include <QSize>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace substructure_pictures {

constexpr int kDefaultPicture = 186;
constexpr std::size_t kKeyLength = 10;

// The 85 keys, each padded with blanks to ten characters, with their picture numbers, in table order.
const std::vector<std::pair<std::string, int>>& Table();

// The key of a classifier name: its first ten characters (all of it when shorter).
std::string_view KeyOf(std::string_view name);
// The picture of the first key that equals the name's key exactly (case and blanks count); the default
// picture when none does.
int PictureFor(std::string_view name);

// "<folder><number>.svg"; `folder` ends with '/'.
std::string PicturePath(const std::string& folder, int number);

// The picture of `name` drawn into an image of `size` on white: the SVG of its number from `folder`, kept
// in proportion and centred; the framed key when the number is the default or its file is missing or
// unreadable. `from_file` (may be null) tells which of the two it was.
QImage RenderPicture(const std::string& folder, std::string_view name, QSize size, bool* from_file = nullptr);

}  // namespace substructure_pictures
