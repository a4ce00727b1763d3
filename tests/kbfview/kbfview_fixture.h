// Hand-over files as the workbench writes them for the list viewer: a formula's structures from the
// generator, newest first, through the generator dialog's View into the temporary KBF file of a fresh
// installation; and what the viewer drew of a cell, read off the recording canvas.
#pragma once

#include <gtest/gtest.h>

#include <QPointF>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "workbench/workbench_fixture.h"
#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "platform/launcher.h"
#include "gui/recording_canvas.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace kbfview_testing {

class HandoverTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    std::filesystem::create_directories(root() + "run");
  }

  // The generator's structures of the formula, newest first, as the generator dialog keeps them.
  std::vector<KarvenSession::Structure> Generate(const std::string& formula) {
    KarvenSession session;
    EmpForm f(program_atoms);
    FormulaEditor(program_atoms).Parse(formula, f);
    EXPECT_TRUE(session.SetFormula(f, nullptr));
    auto driver = std::make_unique<GEN_DRIVER>();
    EXPECT_TRUE(driver->Init(session.input(), true, nullptr, root() + "run"));
    while (driver->Next())
      if (!driver->interim) session.AddResult(driver->core.molecule);
    return session.Snapshot();
  }

  // Hands the structures (each `repeat` times in turn) to the viewer as View does; the temporary KBF file.
  std::string HandOver(const std::vector<KarvenSession::Structure>& structures, std::size_t total = 0) {
    std::vector<structure_handover::Item> items;
    if (total == 0) total = structures.size();
    for (std::size_t i = 0; i < total; ++i) items.push_back({structures[i % structures.size()].get(), 0.0f});
    EXPECT_EQ(structure_handover::View(items, false, launcher_), "");
    return ms_paths.tmp_kbf_file;
  }

  RecordingLauncher launcher_;
};

// One cell's drawing: the ball centres (one ball per heavy atom with the default flags), the bonds as pairs
// of ball indices (a line joins two ball centres, or runs parallel beside them for a multiple bond), and
// the texts.
struct DrawnCell {
  std::vector<QPointF> atoms;
  std::map<std::pair<int, int>, int> bonds;  // (i < j) -> lines drawn
  std::vector<std::string> texts;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline DrawnCell ReadCell(const RecordingCanvas& canvas) {
  DrawnCell cell;
  for (const RecordingCanvas::Op& op : canvas.ops) {
    if (op.kind == RecordingCanvas::Op::kEllipse) {
      cell.atoms.push_back((op.points[0] + op.points[1]) / 2);
    } else if (op.kind == RecordingCanvas::Op::kText) {
      cell.texts.push_back(op.text.toStdString());
    }
  }
  auto nearest = [&cell](QPointF p) {
    int best = -1;
    double best_d = 1e18;
    for (std::size_t i = 0; i < cell.atoms.size(); ++i) {
      const QPointF d = cell.atoms[i] - p;
      const double dd = QPointF::dotProduct(d, d);
      if (dd < best_d) {
        best_d = dd;
        best = static_cast<int>(i);
      }
    }
    return std::make_pair(best, best_d);
  };
  for (const RecordingCanvas::Op& op : canvas.ops) {
    if (op.kind != RecordingCanvas::Op::kLine) continue;
    // The lines of a multiple bond lie at most 20 units beside the axis.
    const auto [a, da] = nearest(op.points[0]);
    const auto [b, db] = nearest(op.points[1]);
    if (a < 0 || b < 0 || a == b || da > 23.0 * 23.0 || db > 23.0 * 23.0) continue;
    ++cell.bonds[{std::min(a, b), std::max(a, b)}];
  }
  return cell;
}

}  // namespace kbfview_testing
