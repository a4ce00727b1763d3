// The workbench's document: the spectra of one Transpec file, or of one imported JCAMP-DX file or ASCII
// peak list, ordered by ident number, and the current spectrum that the window shows and the dialogs copy.
// Edits of the current spectrum stay in it; the document's spectra and its file never see them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/transpec_win.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/lists.h"

class UserMessages;

class SpectraDocument {
 public:
  // Reports of a long read: the message ("Loading", "Importing", "Ready") and the spectra read so far.
  using Progress = std::function<void(const std::string& message, uint32_t count)>;

  // `messages` (may be null) hears of files that cannot be read or saved.
  explicit SpectraDocument(UserMessages* messages = nullptr);
  SpectraDocument(const SpectraDocument&) = delete;
  SpectraDocument& operator=(const SpectraDocument&) = delete;

  void SetProgress(Progress progress) { progress_ = std::move(progress); }

  // No spectra, an empty current spectrum, untitled.
  void New();
  // Reads every valid record of the Transpec file; records the reader refuses are skipped. False, with a
  // message and the document unchanged, when the file cannot be opened.
  bool Open(const std::string& path);
  // Imports a JCAMP-DX file (".jdx") or an ASCII peak list (".txt"); the document is untitled afterwards.
  // Another extension, or a file that cannot be read, is refused with a message and changes nothing.
  bool Import(const std::string& path);
  // Writes the document's spectra to its file; false when it is untitled (the caller asks for a name and
  // calls SaveAs) or the file cannot be written.
  bool Save();
  // Writes the spectra in Transpec form through a temporary file beside `path`, which then replaces it; on
  // success the document takes the path and its name. A failure is reported and keeps the old file.
  bool SaveAs(const std::string& path);

  // Spectrum 1 becomes the current one (when there is one) and the display settings are switched off.
  void SelectFirstSpectrum();
  // Copies spectrum `index` (1..count) into the current one; false, with nothing changed, outside.
  bool SelectSpectrum(uint32_t index);
  // Edits of the current spectrum; the mass labels of the peak groups follow the peaks kept.
  void SelectHighest(int n) {
    current_.SelectHighest(n);
    current_.FindGroupMaxima();
  }
  void DeleteUnder(float fraction) {
    current_.DeleteUnder(fraction);
    current_.FindGroupMaxima();
  }

  uint32_t count() const { return count_; }
  uint32_t currentIndex() const { return currentIndex_; }
  TranSpecWin& current() { return current_; }
  const TranSpecWin& current() const { return current_; }
  // Spectrum i, 1..count, as read.
  const TranSpecWin& spectrum(uint32_t i) const;
  // The file that Save writes; empty when untitled.
  const std::string& path() const { return path_; }
  // The name shown in the window title: the file name of the file opened, saved or imported last.
  const std::string& title() const { return title_; }

  // "Spectra:%u", the status text of a count.
  static std::string CountText(uint32_t count);

 private:
  void ClearSpectra();
  // Records read are collected first and put into the ordered list in one pass (one by one, a file
  // already in ident order would cost a walk over the whole list per record).
  void Collect(const TranSpecWin& record, const char* message);
  void FlushCollected();
  bool RebuildArray();
  // After an open or import: the first spectrum, or an emptied current spectrum when none was read.
  void ShowResult();
  void EmptyCurrent();
  void ReadJcamp(const std::string& path);
  void ReadPeakList(const std::string& path);
  void Tell(const std::string& text) const;

  UserMessages* messages_;
  Progress progress_;
  OrdList<TranSpecWin> spectra_;
  std::vector<std::unique_ptr<TranSpecWin>> collected_;
  ARRAY<TranSpecWin> array_;
  TranSpecWin current_;
  uint32_t count_ = 0;
  uint32_t currentIndex_ = 0;
  std::string path_;
  std::string title_;
};
