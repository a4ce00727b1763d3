/*
 * Builds the main window around a SpectraDocument and its SpectraView, and routes menu, toolbar,
 * shortcut and drop input to them. Menu and toolbar share one QAction per command id, kept in
 * actions_; a trigger goes to Run, which passes it to SpectraCommands or to RunFileCommand.
 * Operations that replace the document or change the selected spectrum first call CloseMatchvalue
 * and end in AfterDocumentChange, which renews the view. UpdateState then brings the panes, ticks
 * and title in line with the document. The builders depend on their order: the menus create the
 * actions that the toolbar and status bar look up.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cstdio>

#include "workbench/menu_commands.h"
#include "app/spectra_document.h"
#include "app/spectra_view.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

constexpr const char* kProgramName = "KARVEN-MS";
constexpr const char* kTranspecFilter = "Transpec Files (*.tra)";
constexpr const char* kImportFilter =
    "Mass Spectra (*.jdx *.txt);;JCAMP-DX Files (*.jdx);;ASCII Peak Lists (*.txt)";
constexpr const char* kRecentGroup = "Recent File List";
constexpr const char* kOnlineKey = "Settings/OnlineAddress";
constexpr const char* kOnlineDefault = "https://karven-ms.org/";
constexpr const char* kAboutText =
    "KARVEN-MS 0.8.04\nNovember 30th, 2000\n\n"
    "Workbench for the structure elucidation of organic compounds from electron-impact mass spectra: "
    "classification, elemental composition and structure generation.";

// A prompt holds the status text, then a newline and the tool tip. Without a newline, find gives
// npos and the whole prompt is the status text.
std::string StatusLine(const std::string& prompt) { return prompt.substr(0, prompt.find('\n')); }

// Takes the part of the prompt after the newline if there is one, otherwise the menu text without
// its shortcut and mnemonic marks. For example "&Open\tCtrl+O" gives "Open", and "A&&B" gives
// "A&B": at the first mark the condition steps i on to the second, which is then appended.
std::string ToolTip(const std::string& text, const std::string& prompt) {
  const std::size_t nl = prompt.find('\n');
  if (nl != std::string::npos) return prompt.substr(nl + 1);
  std::string plain;
  for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i)
    if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && ++i)) plain += text[i];
  return plain;
}

// A 16 x 15 button face: a standard picture where the style has one, else a short label.
QIcon ButtonIcon(QStyle* style, int id) {
  switch (id) {
    case cmd::kNew: return style->standardIcon(QStyle::SP_FileIcon);
    case cmd::kOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case cmd::kSaveItem: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case cmd::kAbout: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case cmd::kPrevious: return style->standardIcon(QStyle::SP_ArrowLeft);
    case cmd::kNext: return style->standardIcon(QStyle::SP_ArrowRight);
    default: break;
  }
  // An id without a label below shows a question mark.
  const char* label = "?";
  switch (id) {
    case 32803: label = "X"; break;
    case 32804: label = "C"; break;
    case 32805: label = "V"; break;
    case cmd::kPrintItem: label = "P"; break;
    case cmd::kPeakMasses: label = "m"; break;
    case cmd::kMatchvalue: label = "Mv"; break;
    case cmd::kSolution: label = "So"; break;
    case cmd::kSumora: label = "Su"; break;
    case cmd::kTessel: label = "Te"; break;
    case cmd::kSortavo: label = "Sr"; break;
    case cmd::kVedra: label = "Ve"; break;
    case cmd::kBrisko: label = "Br"; break;
    case cmd::kKarven: label = "K"; break;
    case cmd::kMsBelk: label = "GC"; break;
    case cmd::kAesMs: label = "AE"; break;
    default: break;
  }
  // The face is twice the 16 x 15 icon size of the toolbar and is scaled down when shown, so the
  // 16-pixel letters come out about 8 pixels high.
  QPixmap face(32, 30);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0, 0, 128));
  QFont font = painter.font();
  font.setPixelSize(16);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(face.rect(), Qt::AlignCenter, label);
  // The painter has to let go of the pixmap before it is copied into the icon.
  painter.end();
  return QIcon(face);
}

}  // namespace

// The refresh callback handed to commands_ reads view_, which is set only in the body, so it must
// not be called during the initialisation. The document is not owned and has to outlive the
// window, whose destructor still uses it.
MainWindow::MainWindow(SpectraDocument* document, const WorkbenchServices& services, QWidget* parent)
    : QMainWindow(parent),
      document_(document),
      services_(services),
      commands_(document, services.dialogs, services.messages, [this] { view_->Refresh(); }) {
  view_ = new SpectraView(document, this);
  setCentralWidget(view_);
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  // Set after the status bar is built, because ShowProgress writes to its first pane.
  document_->SetProgress([this](const std::string& message, uint32_t count) { ShowProgress(message, count); });
  FillRecentMenu();
  resize(561, 448);
  move(100, 100);
  setAcceptDrops(true);
  // Replaces the width samples in the panes by the real figures and sets the first title and
  // ticks.
  UpdateState();
}

// Looks at the first URL alone, so a drag is accepted or not by its first entry. The check for
// hasUrls comes first because first() needs a list that is not empty.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  // Further dropped files are ignored. The update below runs even if the file could not be opened,
  // a case in which OpenFile returns without one.
  OpenFile(urls.first().toLocalFile().toStdString());
  UpdateState();
}

// The callback captures this window, so the document must drop it before the window goes.
MainWindow::~MainWindow() { document_->SetProgress(nullptr); }

// A count of 0 changes the message but leaves the pane alone. With an unchanged message, the
// repaints fall on counts 1, 257, 513 and so on; repaint paints at once, where update would wait
// for the event loop.
void MainWindow::ShowProgress(const std::string& message, uint32_t count) {
  const QString text = QString::fromStdString(message);
  const bool new_message = statusBar()->currentMessage() != text;
  if (new_message) statusBar()->showMessage(text);
  if (count > 0) panes_[0]->setText(QString::fromStdString(SpectraDocument::CountText(count)));
  // The read runs on this thread: the bar is painted now, for every new message and every 256th spectrum, so
  // that a long read shows its progress without spending its time in painting.
  if (new_message || count % 256 == 1) statusBar()->repaint();
}

// Registers the action under its id. The later look-ups with actions_.at throw for an id that was
// never registered, so each id named in the builders needs its entry in the command table or the
// toolbar.
QAction* MainWindow::MakeAction(int id, const std::string& text, const std::string& prompt) {
  auto* a = new QAction(QString::fromStdString(text), this);
  a->setStatusTip(QString::fromStdString(StatusLine(prompt)));
  a->setToolTip(QString::fromStdString(ToolTip(text, prompt)));
  a->setData(id);
  connect(a, &QAction::triggered, this, [this, id] { Run(id); });
  actions_[id] = a;
  return a;
}

void MainWindow::BuildMenus() {
  std::map<std::string, QMenu*> menus;
  // Finds or creates the menu for a path. "A" becomes a top-level menu with its first letter as
  // the mnemonic; "A>B" becomes a submenu B in A. The parent has to exist already, since menus.at
  // throws otherwise, so the table must name a command of A before one of "A>B". Only the first
  // ">" splits, which allows one level of nesting.
  auto menu_of = [&](const std::string& path) {
    if (auto it = menus.find(path); it != menus.end()) return it->second;
    const std::size_t gt = path.find('>');
    QMenu* m = gt == std::string::npos ? menuBar()->addMenu(QString::fromStdString("&" + path))
                                       : menus.at(path.substr(0, gt))->addMenu(QString::fromStdString(path.substr(gt + 1)));
    menus[path] = m;
    return m;
  };
  for (const MenuCommand& c : MenuCommands()) {
    QAction* a = MakeAction(c.id, c.text, c.prompt);
    if (c.menu.empty()) {
      addAction(a);  // keys only
      continue;
    }
    QMenu* m = menu_of(c.menu);
    // These commands begin a new section of their menu; a menu that is still empty gets no
    // separator at its top.
    if (c.id == cmd::kExit || c.id == cmd::kRecentFile || c.id == cmd::kPrevious || c.id == cmd::kMatchvalue ||
        c.id == cmd::kPrintItem || c.id == cmd::kWriteInput ||
        c.id == cmd::kHelpContents)
      if (!m->isEmpty()) m->addSeparator();
    m->addAction(a);
    if (c.id == cmd::kRecentFile) recent_menu_ = m;
  }
  // Creates one action per possible recent file, placed before the kRecentFile entry. Each looks
  // up its path when triggered and not now, so it follows later changes of the list, and an index
  // past the end does nothing.
  for (int i = 0; i < kRecentFiles; ++i) {
    auto* a = new QAction(this);
    connect(a, &QAction::triggered, this, [this, i] {
      const std::vector<std::string> files = RecentFiles();
      if (i < static_cast<int>(files.size())) OpenFile(files[static_cast<std::size_t>(i)]);
    });
    recent_menu_->insertAction(actions_.at(cmd::kRecentFile), a);
    recent_actions_.push_back(a);
  }
  // Nothing else in this window enables these three again.
  for (int id : {cmd::kUndo, cmd::kHighestK, cmd::kUnderP}) actions_.at(id)->setEnabled(false);
  for (int id : {cmd::kToolbar, cmd::kStatusBar}) {
    actions_.at(id)->setCheckable(true);
    actions_.at(id)->setChecked(true);
  }
  // Checked returns a value just for commands that carry a tick. The same test in UpdateState then
  // sets the state.
  for (const MenuCommand& c : MenuCommands())
    if (commands_.Checked(c.id).has_value()) actions_.at(c.id)->setCheckable(true);
  // Saving and printing have ids of their own for the keys; RunFileCommand treats each such pair
  // alike.
  actions_.at(cmd::kNew)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  actions_.at(cmd::kOpen)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  actions_.at(cmd::kImport)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  actions_.at(cmd::kSaveKey)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  actions_.at(cmd::kPrintKey)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Moving over the menu bar renews the ticks, so a menu shows the present state even if something
  // changed outside Run.
  connect(menuBar(), &QMenuBar::hovered, this, [this] { UpdateState(); });
}

void MainWindow::BuildToolbar() {
  QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
  bar->setObjectName("toolbar");
  bar->setIconSize(QSize(16, 15));
  // Tight buttons, so that the whole row fits the window's initial width.
  bar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; } QToolBar { spacing: 1px; }"));
  for (int id : ToolbarCommands()) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    // The menu's own action is reused, so ticks and enabling stay the same in both places.
    QAction* a = action(id);
    if (a == nullptr) {  // the clipboard buttons: no command behind them
      a = new QAction(this);
      a->setEnabled(false);
      actions_[id] = a;
    }
    a->setIcon(ButtonIcon(style(), id));
    bar->addAction(a);
  }
  // Visibility hangs on toggled and not on Run, so it also follows a change of the tick made by
  // code.
  connect(actions_.at(cmd::kToolbar), &QAction::toggled, bar, &QWidget::setVisible);
}

void MainWindow::BuildStatusBar() {
  // Sample texts that fix the minimum widths, so that the panes do not jump as the figures grow to
  // that many digits.
  const char* widest[3] = {"Spectra:00000", "Num:00000", "Ident:0000000"};
  for (int i = 0; i < 3; ++i) {
    panes_[i] = new QLabel(widest[i], this);
    panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(widest[i]) + 8);
    panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Permanent widgets stay visible while showMessage displays a text.
    statusBar()->addPermanentWidget(panes_[i]);
  }
  statusBar()->showMessage(QStringLiteral("Ready"));
  connect(actions_.at(cmd::kStatusBar), &QAction::toggled, statusBar(), &QWidget::setVisible);
}

QAction* MainWindow::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// The result of a file command is not used here. The state is renewed either way, as even a
// cancelled or failed command may have closed something first.
void MainWindow::Run(int id) {
  if (SpectraCommands::Handles(id)) {
    commands_.Execute(id);
  } else {
    RunFileCommand(id);
  }
  UpdateState();
}

// Returns false for a cancelled choice, a failed operation or an id it does not know.
bool MainWindow::RunFileCommand(int id) {
  switch (id) {
    case cmd::kNew:
      commands_.CloseMatchvalue();
      document_->New();
      AfterDocumentChange();
      return true;
    case cmd::kOpen: {
      const auto path = services_.files->Open("Open", StartFolder(), kTranspecFilter);
      return path && OpenFile(*path);
    }
    case cmd::kImport: {
      const auto path = services_.files->Open("Import", StartFolder(), kImportFilter);
      return path && Import(*path);
    }
    case cmd::kSaveItem: case cmd::kSaveKey:
      // A document that has never had a path goes through the file dialog.
      if (!document_->path().empty()) return document_->Save();
      return SaveAs();
    case cmd::kSaveAs: return SaveAs();
    case cmd::kPrintItem: case cmd::kPrintKey: Print(); return true;
    case cmd::kPrintPreview: PrintPreview(); return true;
    case cmd::kPrintSetup: PrintSetup(); return true;
    case cmd::kExit: close(); return true;
    case cmd::kAbout: About(); return true;
    // The path is joined without a separator, so root has to end in one.
    case cmd::kHelpContents: return services_.urls->Open(services_.root + "html/content.html");
    case cmd::kHelpOnline: {
      const QString online = services_.settings != nullptr
                                 ? services_.settings->value(kOnlineKey, kOnlineDefault).toString()
                                 : QString(kOnlineDefault);
      return services_.urls->Open(online.toStdString());
    }
    default: return false;
  }
}

// True means the document was saved. It is false without a message service, with no spectra (the
// error is then just told), after a refusal by the user, and when the save fails or is cancelled.
bool MainWindow::OfferSaveBeforeFatalEnd(const std::string& text) {
  const std::string told = "Internal error: " + text;
  if (services_.messages == nullptr) return false;
  if (document_->count() == 0) {
    services_.messages->Message(told);
    return false;
  }
  if (!services_.messages->Query(told + kFatalEndQuery)) return false;
  if (!document_->path().empty()) return document_->Save();
  return SaveAs();
}

bool MainWindow::OpenFile(const std::string& path) {
  // The suffix is compared in lower case, so "A.JDX" is imported too. Anything but jdx and txt is
  // opened as the program's own format, and only such files enter the recent list.
  const std::string suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
  if (suffix == "jdx" || suffix == "txt") return Import(path);
  commands_.CloseMatchvalue();
  if (!document_->Open(path)) return false;
  // Added only after a successful open, so a file that cannot be read does not push others out of
  // the list.
  AddRecent(path);
  AfterDocumentChange();
  return true;
}

bool MainWindow::Import(const std::string& path) {
  commands_.CloseMatchvalue();
  if (!document_->Import(path)) return false;
  AfterDocumentChange();
  return true;
}

bool MainWindow::SaveAs() {
  const std::string start = document_->path().empty() ? StartFolder() : document_->path();
  auto path = services_.files->Save("Save As", start, kTranspecFilter);
  if (!path) return false;
  // Only a name without a suffix gets one: "run" becomes "run.tra", while "run.1" stays as it is.
  if (QFileInfo(QString::fromStdString(*path)).suffix().isEmpty()) *path += ".tra";
  if (!document_->SaveAs(*path)) return false;
  AddRecent(*path);
  UpdateState();
  return true;
}

// Spectra are numbered from 1, and the first with this ident wins. Nothing is closed or selected
// until a match is found, so a failed search leaves the window as it was.
bool MainWindow::ShowIdent(uint32_t ident) {
  for (uint32_t i = 1; i <= document_->count(); ++i) {
    if (document_->spectrum(i).ident != ident) continue;
    commands_.CloseMatchvalue();
    document_->SelectSpectrum(i);
    AfterDocumentChange();
    return true;
  }
  return false;
}

void MainWindow::AfterDocumentChange() {
  view_->InitialUpdate();
  view_->Refresh();
  UpdateState();
}

void MainWindow::Print() {
  // Created on first use and then kept, so that choices made in the page setup or print dialog
  // also hold for later prints and previews.
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPrintDialog dialog(printer_.get(), this);
  if (dialog.exec() == QDialog::Accepted) view_->Print(printer_.get());
}

void MainWindow::PrintPreview() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPrintPreviewDialog dialog(printer_.get(), this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { view_->Print(p); });
  dialog.exec();
}

void MainWindow::PrintSetup() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPageSetupDialog dialog(printer_.get(), this);
  dialog.exec();
}

void MainWindow::About() { QMessageBox::about(this, QStringLiteral("About KARVEN-MS"), kAboutText); }

// For a bare file name without a folder, QFileInfo gives ".", the current folder.
std::string MainWindow::StartFolder() const {
  return QFileInfo(QString::fromStdString(ms_paths.spectra_file)).path().toStdString();
}

// Reads the keys File1, File2 and so on, newest first. Empty entries are skipped, so the result
// has no gaps and may be shorter than kRecentFiles.
std::vector<std::string> MainWindow::RecentFiles() const {
  std::vector<std::string> files;
  if (services_.settings == nullptr) return files;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const QString f = services_.settings->value(QString("%1/File%2").arg(kRecentGroup).arg(i)).toString();
    if (!f.isEmpty()) files.push_back(f.toStdString());
  }
  return files;
}

// Moves the path to the front: with b, a stored, opening a gives a, b. The absolute form makes a
// file reached by a relative path match its earlier entry instead of appearing twice.
void MainWindow::AddRecent(const std::string& path) {
  if (services_.settings == nullptr) return;
  const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  std::vector<std::string> files = RecentFiles();
  std::erase(files, absolute);
  files.insert(files.begin(), absolute);
  if (files.size() > static_cast<std::size_t>(kRecentFiles)) files.resize(kRecentFiles);
  // Every key is rewritten, and those past the end are removed, so no old entry lingers behind a
  // shorter list.
  for (int i = 1; i <= kRecentFiles; ++i) {
    const QString key = QString("%1/File%2").arg(kRecentGroup).arg(i);
    if (i <= static_cast<int>(files.size()))
      services_.settings->setValue(key, QString::fromStdString(files[static_cast<std::size_t>(i - 1)]));
    else
      services_.settings->remove(key);
  }
  FillRecentMenu();
}

// Shows as many of the prepared actions as there are files and hides the rest. The kRecentFile
// entry is a disabled placeholder, seen only while the list is empty.
void MainWindow::FillRecentMenu() {
  const std::vector<std::string> files = RecentFiles();
  for (int i = 0; i < kRecentFiles; ++i) {
    QAction* a = recent_actions_[static_cast<std::size_t>(i)];
    const bool used = i < static_cast<int>(files.size());
    a->setVisible(used);
    if (used) a->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[static_cast<std::size_t>(i)])));
  }
  actions_.at(cmd::kRecentFile)->setVisible(files.empty());
  actions_.at(cmd::kRecentFile)->setEnabled(false);
}

std::vector<std::string> MainWindow::PaneTexts() const {
  std::vector<std::string> texts;
  for (QLabel* pane : panes_) texts.push_back(pane->text().toStdString());
  return texts;
}

// May be called at any time after the builders, as it only copies state into the widgets. An empty
// document shows ident 0, and current() is not asked then.
void MainWindow::UpdateState() {
  char text[64];
  std::snprintf(text, sizeof text, "Spectra:%u", document_->count());
  panes_[0]->setText(text);
  std::snprintf(text, sizeof text, "Num:%u", document_->currentIndex());
  panes_[1]->setText(text);
  std::snprintf(text, sizeof text, "Ident:%lu",
                static_cast<unsigned long>(document_->count() > 0 ? document_->current().ident : 0));
  panes_[2]->setText(text);
  // setChecked emits toggled but not triggered, so setting a tick here does not run the command
  // again.
  for (const auto& [id, a] : actions_)
    if (const auto checked = commands_.Checked(id)) a->setChecked(*checked);
  setWindowTitle(QString::fromStdString(document_->title() + " - " + kProgramName));
}
