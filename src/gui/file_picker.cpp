#include "gui/file_picker.h"

#include <QFileDialog>

namespace {

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::optional<std::string> QtFilePicker::Open(const std::string& title, const std::string& start_folder,
                                              const std::string& filter) {
  return Chosen(QFileDialog::getOpenFileName(parent_, Q(title), Q(start_folder), Q(filter)));
}

std::optional<std::string> QtFilePicker::Save(const std::string& title, const std::string& start,
                                              const std::string& filter) {
  return Chosen(QFileDialog::getSaveFileName(parent_, Q(title), Q(start), Q(filter)));
}

std::optional<std::string> QtFilePicker::Folder(const std::string& title, const std::string& start_folder) {
  return Chosen(QFileDialog::getExistingDirectory(parent_, Q(title), Q(start_folder)));
}

std::optional<std::string> RecordingFilePicker::Answer(Request request) {
  requests.push_back(std::move(request));
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> RecordingFilePicker::Open(const std::string& title, const std::string& start_folder,
                                                     const std::string& filter) {
  return Answer({"open", title, start_folder, filter});
}

std::optional<std::string> RecordingFilePicker::Save(const std::string& title, const std::string& start,
                                                     const std::string& filter) {
  return Answer({"save", title, start, filter});
}

std::optional<std::string> RecordingFilePicker::Folder(const std::string& title, const std::string& start_folder) {
  return Answer({"folder", title, start_folder, {}});
}
