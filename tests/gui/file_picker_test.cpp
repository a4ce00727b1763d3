/*
 * Checks how a file dialog is prepared: the folder it starts in, the type names it shows and the
 * empty name field. The first two tests call the helper functions directly. The last one opens the
 * real dialog, inspects it from a callback while it is modal and then cancels it.
 */
#include "gui/file_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/gui_harness.h"

namespace {

using testing_support::ModalAnswer;

TEST(FilePicker, StartsInTheNearestExistingFolderWithATrailingSlash) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const std::string root = tmp.path().toStdString();
  std::filesystem::create_directories(root + "/tra");
  std::ofstream(root + "/tra/a.tra") << "x";
  const struct {
    std::string start, folder;
  } cases[] = {
      {root + "/tra", root + "/tra/"},
      {root + "/tra/", root + "/tra/"},
      {root + "/missing", root + "/"},  // a missing folder is never taken for a file name
      {root + "/missing/deeper/still", root + "/"},
      {root + "/tra/a.tra", root + "/tra/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExistingStartFolder(c.start), c.folder) << c.start;
}

// The extension is matched without regard to case, and one that is not listed gives an empty
// string.
TEST(FilePicker, NamesTheProgramsOwnFileTypes) {
  EXPECT_EQ(ProjectFileType("sub"), "Substructure File");
  EXPECT_EQ(ProjectFileType("SUB"), "Substructure File");
  EXPECT_EQ(ProjectFileType("tra"), "Transpec Spectra File");
  EXPECT_EQ(ProjectFileType("kbf"), "KBF Molecule List");
  EXPECT_EQ(ProjectFileType("png"), "");
  EXPECT_EQ(ProjectFileType(""), "");
}

TEST(FilePicker, TheDialogOpensInTheFolderWithNoNameFilledInAndNamesSubstructureFiles) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = tmp.path();
  std::ofstream((root + "/phenyl.sub").toStdString()) << "x";
  QtFilePicker picker(nullptr);
  bool seen = false;
  // Open does not return until the dialog is closed, so the checks must be handed over before the
  // call.
  ModalAnswer inspect([&](QDialog* shown) {
    auto* dialog = qobject_cast<QFileDialog*>(shown);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), QFileInfo(root).canonicalFilePath());
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "");  // the missing folder "tra" is not offered as a file name
    ASSERT_NE(dialog->iconProvider(), nullptr);
    EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(root + "/phenyl.sub")), "Substructure File");
    // Rejecting ends the modal loop and is what makes Open return nullopt below.
    dialog->reject();
  });
  EXPECT_EQ(picker.Open("Import", (root + "/tra").toStdString(), "Substructures (*.sub)"), std::nullopt);
  // Without this the test would pass even if the callback and its checks had never run.
  EXPECT_TRUE(seen);
}

}  // namespace
