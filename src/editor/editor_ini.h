// The editor's typed access to its group ("DRAFO") of the shared settings file.
//
// Every operation opens an IniFile for the file and the group, reads or writes one key and closes it again,
// so that no file object stays open between operations. Numbers are stored in decimal, several of them
// joined by single blanks: a short as "-3", a point or a size as "10 20", a position with a size as
// "12 34 500 400". Reading takes every part as a signed 16-bit number (out of range: the nearest one); a part
// that is no number reads as 0.
#pragma once

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gui/ini_file.h"

class EditorIni {
 public:
  static constexpr const char* kGroup = "DRAFO";

  EditorIni(std::string file_name, std::string group = kGroup);
  ~EditorIni();
  EditorIni(const EditorIni&) = delete;
  EditorIni& operator=(const EditorIni&) = delete;

  // Makes the file object for the file and selects the group; Close deletes it (nothing when none is open).
  void Open();
  void Close();
  bool IsOpen() const { return ini_ != nullptr; }

  // The key's value; empty when the key is missing.
  std::string ReadString(std::string_view key);
  // False when the value could not be saved (see IniFile::Write).
  bool WriteString(std::string_view key, std::string_view value);

  // False when the key is missing or empty; the outputs then keep their values.
  bool ReadShort(std::string_view key, int16_t* value);
  bool ReadPoint(std::string_view key, QPoint* point);
  bool ReadSize(std::string_view key, QSize* size);
  bool ReadPosSize(std::string_view key, QPoint* point, QSize* size);

  bool WriteShort(int16_t value, std::string_view key);
  bool WritePoint(QPoint point, std::string_view key);
  bool WriteSize(QSize size, std::string_view key);
  bool WritePosSize(QPoint point, QSize size, std::string_view key);

 private:
  // The key's value split into `count` numbers; false when the value is empty.
  bool ReadNumbers(std::string_view key, int count, int* numbers);

  std::string file_name_;
  std::string group_;
  std::unique_ptr<IniFile> ini_;
};
